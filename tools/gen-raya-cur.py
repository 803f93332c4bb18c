#!/usr/bin/env python3
"""Draws the history graph's pointer, resources/cursors/raya.cur: a 32 x 32 Windows
cursor (32-bit colour with alpha) of a thin vertical line with a small arrow head on
each side, the hot spot on the line's middle. Usage: gen-raya-cur.py OUTPUT"""
import struct
import sys

SIZE = 32
HOT_X, HOT_Y = 15, 15
BLACK, WHITE, CLEAR = (0, 0, 0, 255), (255, 255, 255, 255), (0, 0, 0, 0)

pixels = [[CLEAR] * SIZE for _ in range(SIZE)]


def put(x, y, colour):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        pixels[y][x] = colour


# the line: white, one pixel wide, outlined in black
for y in range(2, 30):
    put(HOT_X - 1, y, BLACK)
    put(HOT_X, y, WHITE)
    put(HOT_X + 1, y, BLACK)
for x in range(HOT_X - 1, HOT_X + 2):
    put(x, 1, BLACK)
    put(x, 30, BLACK)

# an arrow head pointing away from the line on each side of its middle
for side in (-1, 1):
    for step in range(4):
        tip = HOT_X + side * (9 - step)
        for dy in range(-step, step + 1):
            put(tip, HOT_Y + dy, WHITE if abs(dy) < step else BLACK)
        put(tip - side, HOT_Y - step - 1, BLACK)
        put(tip - side, HOT_Y + step + 1, BLACK)
    for dy in range(-4, 5):
        put(HOT_X + side * 5, HOT_Y + dy, BLACK)
    put(HOT_X + side * 9, HOT_Y, BLACK)

# the bitmap: header, colour rows bottom-up (BGRA), then the AND mask rows (1 = clear)
header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 32, 0, 0, 0, 0, 0, 0)
colour = b''.join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
mask = b''
for row in reversed(pixels):
    bits = 0
    for x, (_, _, _, a) in enumerate(row):
        if a == 0:
            bits |= 1 << (31 - x)
    mask += struct.pack('>I', bits)
image = header + colour + mask

data = struct.pack('<HHH', 0, 2, 1)                       # reserved, type 2 (cursor), one image
data += struct.pack('<BBBBHHII', SIZE, SIZE, 0, 0, HOT_X, HOT_Y, len(image), 6 + 16)
data += image
with open(sys.argv[1], 'wb') as out:
    out.write(data)
