#!/usr/bin/env python3
"""Writes the zip archives of the archive-entry tests into the folder given.

Each archive holds one entry, "text.txt", written by Python's zipfile with
the packing method named by the archive. Methods zipfile cannot write (PPMd,
Deflate64) and headers that disagree with the data are made by changing the
header fields afterwards, in the local header and the central directory
alike, as a damaged or foreign archive would have them.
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


def write(path, method):
    with zipfile.ZipFile(path, "w", compression=method) as archive:
        archive.writestr(NAME, TEXT)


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


def flip_data_byte(path):
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(NAME)
    data = bytearray(open(path, "rb").read())
    name_length, extra_length = struct.unpack_from("<HH", data, info.header_offset + 26)
    data[info.header_offset + 30 + name_length + extra_length + 100] ^= 0x20
    open(path, "wb").write(bytes(data))


def main(folder):
    def at(name):
        return os.path.join(folder, name)

    write(at("stored.zip"), zipfile.ZIP_STORED)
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
    write(at("stored-packed-size.zip"), zipfile.ZIP_STORED)
    patch(at("stored-packed-size.zip"), packed=5)
    with open(at("text.txt"), "wb") as text:
        text.write(TEXT)


if __name__ == "__main__":
    main(sys.argv[1])
