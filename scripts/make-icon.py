#!/usr/bin/env python3
"""Writes the program's icon: one 32 x 32 image in 16 colours.

The picture is a small handheld whose screen shows a few lines of a thread,
drawn on the standard 16-colour palette. Run from the top of the repository:

    python3 scripts/make-icon.py            # writes app/res/mirero.ico
    python3 scripts/make-icon.py OUT.ico
"""
import struct
import sys

# The 16 standard colours, as (blue, green, red, reserved).
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0x80), (0x00, 0x80, 0x00), (0x00, 0x80, 0x80),
    (0x80, 0x00, 0x00), (0x80, 0x00, 0x80), (0x80, 0x80, 0x00), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0x00, 0x00, 0xFF), (0x00, 0xFF, 0x00), (0x00, 0xFF, 0xFF),
    (0xFF, 0x00, 0x00), (0xFF, 0x00, 0xFF), (0xFF, 0xFF, 0x00), (0xFF, 0xFF, 0xFF),
]  # listed as (red, green, blue); swapped when written

# One letter per pixel, top row first. '.' is transparent.
KEY = {
    'k': 0,   # black outline
    'n': 1,   # navy
    'g': 2,   # dark green text
    'G': 10,  # light green screen
    'w': 15,  # white highlight
    's': 7,   # silver body
    'd': 8,   # grey shade
    'r': 12,  # red button
    'b': 9,   # blue button
    'y': 14,  # yellow lamp
}

ROWS = [
    "................................",
    "................................",
    "................................",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "...kwwwwwwwwwwwwwwwwwwwwwwwsk...",
    "...kwssssssssssssssssssssssdk...",
    "...kwsddddddddddddddddddddsdk...",
    "...kwsdkkkkkkkkkkkkkkkkkkdsdk...",
    "...kwsdkGGGGGGGGGGGGGGGGkdsdk...",
    "...kwsdkGggggggggGGGGGGGkdsdk...",
    "...kwsdkGGGGGGGGGGGGGGGGkdsdk...",
    "...kwsdkGgggGggggggggGGGkdsdk...",
    "...kwsdkGGGGGGGGGGGGGGGGkdsdk...",
    "...kwsdkGgggggGgggggGGGGkdsdk...",
    "...kwsdkGGGGGGGGGGGGGGGGkdsdk...",
    "...kwsdkGggggggggGgggGGGkdsdk...",
    "...kwsdkGGGGGGGGGGGGGGGGkdsdk...",
    "...kwsdkkkkkkkkkkkkkkkkkkdsdk...",
    "...kwsddddddddddddddddddddsdk...",
    "...kwssssssssssssssssssssssdk...",
    "...kwssskksssssssssssssysssdk...",
    "...kwsskkkksssssssssssssrrsdk...",
    "...kwskkkkkksssssssssssrrssdk...",
    "...kwskkkkkkssssssssbbsssssdk...",
    "...kwsskkkksssssssssbbsssssdk...",
    "...kwssskksssssssssssssssssdk...",
    "...kwssssssssssssssssssssssdk...",
    "...kddddddddddddddddddddddddk...",
    "....kkkkkkkkkkkkkkkkkkkkkkkk....",
    "................................",
    "................................",
    "................................",
]


def build():
    rows = [r[:32].ljust(32, '.') for r in ROWS]
    assert len(rows) == 32
    xor = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        indices = [KEY.get(c, 0) for c in row]
        for i in range(0, 32, 2):
            xor.append((indices[i] << 4) | indices[i + 1])
        bits = 0
        for i, c in enumerate(row):
            if c == '.':
                bits |= 1 << (31 - i)
        mask += struct.pack('>I', bits)
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + bytes(xor) + bytes(mask)
    icondir = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', 32, 32, 16, 0, 1, 4, len(image), 6 + 16)
    return icondir + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else 'app/res/mirero.ico'
    data = build()
    with open(out, 'wb') as f:
        f.write(data)
    print(f'{out}: {len(data)} bytes')


if __name__ == '__main__':
    main()
