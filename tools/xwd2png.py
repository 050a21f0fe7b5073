#!/usr/bin/env python3
# Turns a 24/32-bit screen grab from `xwd -root` into a PNG, with no imaging
# library: used to look at the game played by hand under Xvfb.
#   xwd -root -silent > grab.xwd && tools/xwd2png.py grab.xwd grab.png
import struct, sys, zlib
d = open(sys.argv[1], 'rb').read()
h = struct.unpack('>25I', d[:100])
header_size, version, fmt, depth, w, hgt = h[0], h[1], h[2], h[3], h[4], h[5]
byte_order, bpp, bpl, ncolors = h[7], h[11], h[12], h[19]
off = header_size + ncolors * 12
rows = []
for y in range(hgt):
    line = d[off + y * bpl: off + y * bpl + w * 4]
    out = bytearray(w * 3)
    if byte_order == 0:  # LSBFirst: B G R X
        out[0::3] = line[2::4]; out[1::3] = line[1::4]; out[2::3] = line[0::4]
    else:
        out[0::3] = line[1::4]; out[1::3] = line[2::4]; out[2::3] = line[3::4]
    rows.append(b'\0' + bytes(out))
def chunk(t, b): return struct.pack('>I', len(b)) + t + b + struct.pack('>I', zlib.crc32(t + b) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, hgt, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(b''.join(rows))) + chunk(b'IEND', b'')
open(sys.argv[2], 'wb').write(png)
