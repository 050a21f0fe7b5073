#!/usr/bin/env python3
"""Damages one entry of a copy of a built archive, in place.

    DamageArchive.py ARCHIVE add-root-slash
        adds an entry "/readme.txt", a name no look-up reaches;
    DamageArchive.py ARCHIVE central-method NAME METHOD
        gives the entry NAME another packing method in the central directory
        than in its local header;
    DamageArchive.py ARCHIVE left-out-names COUNT
        adds COUNT names of 4,095 bytes, 255 folders deep, each under its own
        first folder and ending in ":" (each is left out for its name);
    DamageArchive.py ARCHIVE many-names COUNT
        adds COUNT empty files "extra/dNNNNNN/f.txt", each in its own folder
        (zip64 records once they pass 65,535);
    DamageArchive.py ARCHIVE zero-data NAME
        overwrites the packed bytes of the entry NAME with zeros, its headers
        left as they are: its bytes no longer give its checksum.
"""
import struct
import sys
import zipfile


def add_root_slash(path):
    with zipfile.ZipFile(path, "a") as archive:
        archive.writestr(zipfile.ZipInfo("/readme.txt"), b"read me first")


def left_out_names(path, count):
    with zipfile.ZipFile(path, "a") as archive:
        for i in range(count):
            name = "h%04d/" % i + ("e" * 15 + "/") * 254
            archive.writestr(zipfile.ZipInfo(name + "t" * (4094 - len(name)) + ":"), b"")


def many_names(path, count):
    """Written record by record: zipfile takes seconds for as many entries."""
    with zipfile.ZipFile(path) as archive:
        start = archive.start_dir
        entries = len(archive.infolist())
    data = open(path, "rb").read()
    old_directory = data[start:data.rindex(b"PK\x05\x06")]
    local = bytearray(data[:start])
    directory = bytearray(old_directory)
    for i in range(count):
        name = b"extra/d%06d/f.txt" % i
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 0, 0, 0, 0x21, 0, 0, 0, len(name), 0) + name
        directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 0, 0, 0, 0x21, 0, 0, 0,
                                 len(name), 0, 0, 0, 0, 0, offset) + name
    total = entries + count
    end64 = len(local) + len(directory)
    tail = struct.pack("<IQHHIIQQQQ", 0x06064b50, 44, 45, 45, 0, 0, total, total, len(directory), len(local))
    tail += struct.pack("<IIQI", 0x07064b50, 0, end64, 1)
    tail += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    open(path, "wb").write(bytes(local + directory + tail))


def central_method(path, name, method):
    data = bytearray(open(path, "rb").read())
    at = data.index(b"PK\x01\x02")
    found = False
    while at >= 0:
        name_length = struct.unpack_from("<H", data, at + 28)[0]
        if data[at + 46:at + 46 + name_length] == name.encode():
            struct.pack_into("<H", data, at + 10, method)
            found = True
        at = data.find(b"PK\x01\x02", at + 4)
    if not found:
        sys.exit("no entry " + name)
    open(path, "wb").write(bytes(data))


def zero_data(path, name):
    with zipfile.ZipFile(path) as archive:
        info = archive.getinfo(name)
    data = bytearray(open(path, "rb").read())
    at = info.header_offset
    name_length, extra_length = struct.unpack_from("<HH", data, at + 26)
    start = at + 30 + name_length + extra_length
    data[start:start + info.compress_size] = bytes(info.compress_size)
    open(path, "wb").write(bytes(data))


if __name__ == "__main__":
    if sys.argv[2] == "add-root-slash":
        add_root_slash(sys.argv[1])
    elif sys.argv[2] == "left-out-names":
        left_out_names(sys.argv[1], int(sys.argv[3]))
    elif sys.argv[2] == "many-names":
        many_names(sys.argv[1], int(sys.argv[3]))
    elif sys.argv[2] == "central-method":
        central_method(sys.argv[1], sys.argv[3], int(sys.argv[4]))
    elif sys.argv[2] == "zero-data":
        zero_data(sys.argv[1], sys.argv[3])
    else:
        sys.exit("unknown damage " + sys.argv[2])
