#!/usr/bin/env python3
"""Damages one entry of a copy of a built archive, in place.

    DamageArchive.py ARCHIVE add-root-slash
        adds an entry "/readme.txt", a name no look-up reaches;
    DamageArchive.py ARCHIVE central-method NAME METHOD
        gives the entry NAME another packing method in the central directory
        than in its local header.
"""
import struct
import sys
import zipfile


def add_root_slash(path):
    with zipfile.ZipFile(path, "a") as archive:
        archive.writestr(zipfile.ZipInfo("/readme.txt"), b"read me first")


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


if __name__ == "__main__":
    if sys.argv[2] == "add-root-slash":
        add_root_slash(sys.argv[1])
    elif sys.argv[2] == "central-method":
        central_method(sys.argv[1], sys.argv[3], int(sys.argv[4]))
    else:
        sys.exit("unknown damage " + sys.argv[2])
