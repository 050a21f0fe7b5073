#!/usr/bin/env python3
"""Writes the zip archives of the archive-entry tests into the folder given.

Each archive holds one entry, "text.txt", written by Python's zipfile with
the packing method named by the archive ("comment-signature" is deflated,
with a comment that holds the signature of the end record). Methods zipfile cannot write (PPMd,
Deflate64) and headers that disagree with the data are made by changing the
header fields afterwards, in the local header and the central directory
alike, as a damaged or foreign archive would have them.

The "folder-*" archives hold four pictures in "images/menu/" and one bad
entry beside them: a name no look-up reaches, a link, or a picture whose
central directory names another method than its local header.
"""
import os
import struct
import sys
import zipfile

TEXT = b"".join(b"line %03d of the ward's text table\n" % i for i in range(40))
NAME = "text.txt"

# Offsets of the fields in the local header and in the central directory entry.
LOCAL = {"method": 8, "crc": 14, "packed": 18, "size": 22}
CENTRAL = {"method": 10, "crc": 16, "packed": 20, "size": 24}
WIDTH = {"method": "<H", "crc": "<I", "packed": "<I", "size": "<I"}


def write(path, method, text=TEXT, comment=b""):
    with zipfile.ZipFile(path, "w", compression=method) as archive:
        archive.writestr(NAME, text)
        archive.comment = comment


def patch(path, **changes):
    """Adds the given amounts to header fields, or sets "method"."""
    with zipfile.ZipFile(path) as archive:
        local = archive.getinfo(NAME).header_offset
    data = bytearray(open(path, "rb").read())
    central = data.rindex(b"PK\x01\x02")
    for field, value in changes.items():
        for base, offsets in ((local, LOCAL), (central, CENTRAL)):
            at = base + offsets[field]
            old = struct.unpack_from(WIDTH[field], data, at)[0]
            new = value if field == "method" else old + value
            struct.pack_into(WIDTH[field], data, at, new)
    open(path, "wb").write(bytes(data))


def set_flags(path, flags):
    """Sets the general-purpose flags of the entry in both of its headers."""
    with zipfile.ZipFile(path) as archive:
        local = archive.getinfo(NAME).header_offset
    data = bytearray(open(path, "rb").read())
    central = data.rindex(b"PK\x01\x02")
    struct.pack_into("<H", data, local + 6, flags)
    struct.pack_into("<H", data, central + 8, flags)
    open(path, "wb").write(bytes(data))


def flip_data_byte(path):
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(NAME)
    data = bytearray(open(path, "rb").read())
    name_length, extra_length = struct.unpack_from("<HH", data, info.header_offset + 26)
    data[info.header_offset + 30 + name_length + extra_length + 100] ^= 0x20
    open(path, "wb").write(bytes(data))


PICTURES = ["images/menu/%s.png" % name for name in ("back", "logo", "play", "quit")]


def picture(name):
    return (b"picture " + name.encode()) * 20


def write_folder(path, extra=None, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", compression=method) as archive:
        for name in PICTURES:
            archive.writestr(name, picture(name))
        if extra is not None:
            archive.writestr(extra, b"not a picture")


def link(name):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    return info


def set_central_method(path, name, method):
    data = bytearray(open(path, "rb").read())
    at = data.index(b"PK\x01\x02")
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_length] == name.encode():
            struct.pack_into("<H", data, at + CENTRAL["method"], method)
        at = data.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(bytes(data))


def main(folder):
    def at(name):
        return os.path.join(folder, name)

    write(at("stored.zip"), zipfile.ZIP_STORED)
    # A comment holding an end record of an empty archive: only the real end
    # record's comment reaches the end of the file.
    write(at("comment-signature.zip"), zipfile.ZIP_DEFLATED,
          comment=b"packed by the ward's tools PK\x05\x06" + bytes(18) + b" and signed")
    write(at("deflated.zip"), zipfile.ZIP_DEFLATED)
    write(at("bzip2.zip"), zipfile.ZIP_BZIP2)
    write(at("lzma.zip"), zipfile.ZIP_LZMA)
    for name, method in (("ppmd.zip", 98), ("deflate64.zip", 9)):
        write(at(name), zipfile.ZIP_STORED)
        patch(at(name), method=method)
    write(at("stored-flipped.zip"), zipfile.ZIP_STORED)
    flip_data_byte(at("stored-flipped.zip"))
    for name, method, amount in (("stored-longer.zip", zipfile.ZIP_STORED, -10),
                                 ("stored-shorter.zip", zipfile.ZIP_STORED, 10),
                                 ("deflated-longer.zip", zipfile.ZIP_DEFLATED, -10),
                                 ("deflated-shorter.zip", zipfile.ZIP_DEFLATED, 100)):
        # "longer": the data is longer than its headers say.
        write(at(name), method)
        patch(at(name), size=amount, **({"packed": amount} if method == zipfile.ZIP_STORED else {}))
    # An empty entry whose headers give the checksum of some bytes.
    write(at("empty-checksum.zip"), zipfile.ZIP_STORED, b"")
    patch(at("empty-checksum.zip"), crc=1)
    write(at("stored-packed-size.zip"), zipfile.ZIP_STORED)
    patch(at("stored-packed-size.zip"), packed=5)
    write(at("encrypted.zip"), zipfile.ZIP_STORED)
    set_flags(at("encrypted.zip"), 0x0001)
    for name, extra in (("folder-root-slash.zip", "/readme.txt"),
                        ("folder-dot-dot.zip", "images/menu/../readme.txt"),
                        ("folder-empty-element.zip", "images//menu/readme.txt"),
                        ("folder-colon.zip", "images/menu/c:readme.txt"),
                        ("folder-link.zip", link("images/menu/readme.txt"))):
        write_folder(at(name), extra)
    write_folder(at("folder-method.zip"))
    set_central_method(at("folder-method.zip"), PICTURES[1], 9)
    with open(at("text.txt"), "wb") as text:
        text.write(TEXT)


if __name__ == "__main__":
    main(sys.argv[1])
