#!/usr/bin/env python3
"""Draws the application's bundle icons into manifest/icons/.

The icon is a rounded square in the application's blue (0, 122, 204) with a
white "V". Run it again after changing the drawing; the files are committed.
Needs only the standard library.
"""
import struct
import sys
import zlib
from pathlib import Path

BLUE = (0, 122, 204)
SAMPLES = 4  # per axis, for smooth edges


def coverage(size: int, x: float, y: float):
    """Returns (alpha of the square, alpha of the letter) at a point in [0,1)."""
    r = 0.2  # corner radius, as a share of the size
    m = 0.04  # margin
    inside = False
    lo, hi = m, 1 - m
    if lo <= x <= hi and lo <= y <= hi:
        cx = min(max(x, lo + r), hi - r)
        cy = min(max(y, lo + r), hi - r)
        inside = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    letter = False
    if inside:
        # Two strokes from the top corners to the bottom middle.
        top, bottom, left, right, mid = 0.27, 0.75, 0.27, 0.73, 0.5
        w = 0.065
        for x0 in (left, right):
            # distance from the segment (x0, top) - (mid, bottom)
            dx, dy = mid - x0, bottom - top
            t = ((x - x0) * dx + (y - top) * dy) / (dx * dx + dy * dy)
            t = min(max(t, 0.0), 1.0)
            px, py = x0 + t * dx, top + t * dy
            if (x - px) ** 2 + (y - py) ** 2 <= w * w:
                letter = True
    return inside, letter


def render(size: int) -> bytes:
    rows = []
    for j in range(size):
        row = bytearray([0])  # PNG filter: none
        for i in range(size):
            a = l = 0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    inside, letter = coverage(size, (i + (si + 0.5) / SAMPLES) / size, (j + (sj + 0.5) / SAMPLES) / size)
                    a += inside
                    l += letter
            n = SAMPLES * SAMPLES
            alpha = a / n
            white = l / a if a else 0
            rgb = [round(c * (1 - white) + 255 * white) for c in BLUE]
            row += bytes(rgb + [round(alpha * 255)])
        rows.append(bytes(row))
    return png(size, size, b"".join(rows))


def png(width: int, height: int, raw: bytes) -> bytes:
    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def ico(images: dict) -> bytes:
    entries, data = b"", b""
    offset = 6 + 16 * len(images)
    for size, blob in images.items():
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return struct.pack("<HHH", 0, 1, len(images)) + entries + data


def icns(parts: list) -> bytes:
    body = b"".join(kind + struct.pack(">I", len(blob) + 8) + blob for kind, blob in parts)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main() -> int:
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "manifest" / "icons"
    out.mkdir(parents=True, exist_ok=True)
    images = {size: render(size) for size in (16, 32, 64, 128, 256, 512)}
    (out / "32x32.png").write_bytes(images[32])
    (out / "128x128.png").write_bytes(images[128])
    (out / "128x128@2x.png").write_bytes(images[256])
    (out / "icon.ico").write_bytes(ico({16: images[16], 32: images[32], 64: images[64], 256: images[256]}))
    (out / "icon.icns").write_bytes(
        icns([(b"icp4", images[16]), (b"icp5", images[32]), (b"icp6", images[64]), (b"ic07", images[128]),
              (b"ic08", images[256]), (b"ic09", images[512])]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
