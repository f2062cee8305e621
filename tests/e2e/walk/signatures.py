"""The signature and stamp images the walk adds through the program's own file dialog: two small PNGs written
before the fill run (a dark stroke on white, a red ring on white, so the white clean-up keeps something)."""
import os
import struct
import zlib


def png(path, width, height, pixel):
    """Writes an RGB PNG whose pixel (x, y) is pixel(x, y) → (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def prepare(ctx):
    white = (255, 255, 255)
    # A signature: a slanted stroke with a loop, in dark blue ink.
    png(os.path.join(ctx.tmp, "chu-ky.png"), 160, 60,
        lambda x, y: (20, 30, 110) if abs(y - (50 - x * 0.3)) < 3 or (x - 40) ** 2 + (y - 25) ** 2 < 120 else white)
    # A stamp: a red ring.
    png(os.path.join(ctx.tmp, "con-dau.png"), 90, 90,
        lambda x, y: (200, 20, 20) if 30 ** 2 <= (x - 45) ** 2 + (y - 45) ** 2 <= 40 ** 2 else white)
    return {}
