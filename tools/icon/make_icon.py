#!/usr/bin/env python3
"""Draws the application icon: writes lumidesk.svg and PNG files of the
hicolor sizes into the folder given (default resources/desktop/icons).

The icon is a lens seen from the front (a light ring, a blue glass with a
six-bladed aperture and a glint) on a slate tile, with a warm sun in the
upper right corner. The SVG and the PNG files are drawn from the same shape
list below; the PNG files are anti-aliased by 4 x 4 supersampling.
    python3 tools/icon/make_icon.py [FOLDER]
"""
import math
import os
import struct
import sys
import zlib

SIZES = [16, 22, 24, 32, 48, 64, 128, 256]

# Shapes in a unit square, painted in order: (kind, geometry, RGBA colour).
TILE = ("rrect", (0.04, 0.04, 0.92, 0.92, 0.18), (0x2B, 0x3A, 0x4A, 255))
SHAPES = [
    TILE,
    ("circle", (0.47, 0.53, 0.35), (0xE3, 0xE8, 0xEE, 255)),     # lens ring
    ("circle", (0.47, 0.53, 0.28), (0x2F, 0x7F, 0xC8, 255)),     # glass
    ("hexagon", (0.47, 0.53, 0.13, 15.0), (0x15, 0x20, 0x2B, 255)),  # aperture
    ("circle", (0.38, 0.43, 0.045), (255, 255, 255, 210)),       # glint
    ("circle", (0.79, 0.21, 0.10), (0xF6, 0xB9, 0x3B, 255)),     # sun
]


def hexagon_points(cx, cy, r, turn):
    return [(cx + r * math.cos(math.radians(turn + 60 * k)), cy + r * math.sin(math.radians(turn + 60 * k)))
            for k in range(6)]


def inside(kind, g, x, y):
    if kind == "circle":
        cx, cy, r = g
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    if kind == "rrect":
        x0, y0, w, h, r = g
        if x < x0 or y < y0 or x > x0 + w or y > y0 + h:
            return False
        nx = min(max(x, x0 + r), x0 + w - r)
        ny = min(max(y, y0 + r), y0 + h - r)
        return (x - nx) ** 2 + (y - ny) ** 2 <= r * r
    if kind == "hexagon":
        pts = hexagon_points(*g)
        for i in range(6):
            (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 6]
            if (bx - ax) * (y - ay) - (by - ay) * (x - ax) < 0:
                return False
        return True
    raise ValueError(kind)


def render(size):
    n = 4
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]   # premultiplied
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    c = [0.0, 0.0, 0.0, 0.0]
                    for kind, g, (r, gr, b, a) in SHAPES:
                        if inside(kind, g, x, y):
                            al = a / 255.0
                            c = [r * al + c[0] * (1 - al), gr * al + c[1] * (1 - al), b * al + c[2] * (1 - al),
                                 al + c[3] * (1 - al)]
                    for k in range(4):
                        acc[k] += c[k]
            a = acc[3] / (n * n)
            if a > 0:
                row += bytes(round(acc[k] / (n * n) / a) for k in range(3)) + bytes([round(a * 255)])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def write_png(path, size, rows):
    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def svg():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 1 1">']
    for kind, g, (r, gr, b, a) in SHAPES:
        fill = f'fill="#{r:02x}{gr:02x}{b:02x}"' + (f' fill-opacity="{a / 255:.3f}"' if a < 255 else "")
        if kind == "circle":
            out.append(f'  <circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" {fill}/>')
        elif kind == "rrect":
            out.append(f'  <rect x="{g[0]}" y="{g[1]}" width="{g[2]}" height="{g[3]}" rx="{g[4]}" {fill}/>')
        else:
            pts = " ".join(f"{x:.4f},{y:.4f}" for x, y in hexagon_points(*g))
            out.append(f'  <polygon points="{pts}" {fill}/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../resources/desktop/icons")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "lumidesk.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        write_png(os.path.join(folder, f"lumidesk-{size}.png"), size, render(size))


if __name__ == "__main__":
    main()
