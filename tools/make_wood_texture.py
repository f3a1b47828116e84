#!/usr/bin/env python3
"""Writes resources/fx_wood.png, the walnut texture of the wooden side cheeks.

The grain is procedural: growth rings running down the tile, bent by smooth noise, with fine
fibres and a few darker pores on top. Every noise lattice wraps around the tile, so the image
tiles without seams in both directions. A fixed seed makes the output byte-identical on every
run, so the committed PNG can always be regenerated and compared.

Usage: tools/make_wood_texture.py [--output PATH] [--seed N] [--size N]
Python 3 standard library only.
"""

import argparse
import math
import os
import random
import struct
import sys
import zlib

DEFAULT_SIZE = 480
DEFAULT_SEED = 1974

# Walnut tones, dark to light (RGB).
EARLY_WOOD = (0x6b, 0x46, 0x26)
LATE_WOOD = (0x3a, 0x22, 0x12)
PORE = (0x24, 0x14, 0x0a)

RINGS_ACROSS = 14       # growth rings across one tile; an integer keeps the tile periodic
RING_WARP = 0.7         # how far (in rings) the smooth noise bends the rings sideways
FIBRE_STRENGTH = 0.18   # contrast of the fine fibres along the grain
PORE_DENSITY = 0.035    # share of fibre cells that hold a pore


class PeriodicNoise:
    """Value noise on a lattice of cells_x by cells_y cells that wraps around the tile."""

    def __init__(self, rng, cells_x, cells_y):
        self.cells_x = cells_x
        self.cells_y = cells_y
        self.values = [[rng.random() for _ in range(cells_x)] for _ in range(cells_y)]

    def at(self, u, v):
        """Noise in [0, 1] at tile coordinates u, v in [0, 1)."""
        x = u * self.cells_x
        y = v * self.cells_y
        x0 = int(math.floor(x))
        y0 = int(math.floor(y))
        fx = smooth(x - x0)
        fy = smooth(y - y0)
        x0 %= self.cells_x
        y0 %= self.cells_y
        x1 = (x0 + 1) % self.cells_x
        y1 = (y0 + 1) % self.cells_y
        row0 = self.values[y0]
        row1 = self.values[y1]
        top = row0[x0] + (row0[x1] - row0[x0]) * fx
        bottom = row1[x0] + (row1[x1] - row1[x0]) * fx
        return top + (bottom - top) * fy


def smooth(t):
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(ca + (cb - ca) * t for ca, cb in zip(a, b))


def render(size, seed):
    rng = random.Random(seed)
    # Broad bends of the rings: few cells across, slightly more along the grain.
    warp_octaves = [PeriodicNoise(rng, 3, 4), PeriodicNoise(rng, 6, 8), PeriodicNoise(rng, 12, 16)]
    # Fibres: many cells across the grain, few along it, so they read as long streaks.
    fibres = PeriodicNoise(rng, 160, 6)
    fine_fibres = PeriodicNoise(rng, 320, 12)
    pores = PeriodicNoise(rng, 240, 30)

    rows = []
    for y in range(size):
        v = y / size
        row = bytearray()
        for x in range(size):
            u = x / size
            warp = 0.0
            amplitude = 1.0
            for octave in warp_octaves:
                warp += (octave.at(u, v) - 0.5) * amplitude
                amplitude *= 0.5
            ring = u * RINGS_ACROSS + warp * RING_WARP
            phase = ring - math.floor(ring)
            # Rings grow light and fast, then close dark and sharp.
            late = phase ** 2.2
            colour = mix(EARLY_WOOD, LATE_WOOD, late)

            fibre = 0.65 * fibres.at(u, v) + 0.35 * fine_fibres.at(u, v)
            shade = 1.0 + (fibre - 0.5) * 2.0 * FIBRE_STRENGTH
            colour = tuple(c * shade for c in colour)

            pore = pores.at(u, v)
            if pore > 1.0 - PORE_DENSITY:
                colour = mix(colour, PORE, min(1.0, (pore - (1.0 - PORE_DENSITY)) / PORE_DENSITY * 1.5))

            row.extend(max(0, min(255, int(round(c)))) for c in colour)
        rows.append(bytes(row))
    return rows


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, rows, size):
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)  # 8-bit RGB, no interlace
    raw = b"".join(b"\x00" + row for row in rows)                # filter type 0 on every row
    data = (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
            + png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Generate the tiling walnut texture fx_wood.png.")
    parser.add_argument("--output", default=os.path.join(here, "..", "resources", "fx_wood.png"),
                        help="PNG file to write (default: resources/fx_wood.png)")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED, help="random seed (default: %(default)s)")
    parser.add_argument("--size", type=int, default=DEFAULT_SIZE, help="tile edge in pixels (default: %(default)s)")
    args = parser.parse_args()

    if args.size < 16:
        print("make_wood_texture: --size must be at least 16", file=sys.stderr)
        return 2

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    write_png(args.output, render(args.size, args.seed), args.size)
    print("Wrote " + os.path.normpath(args.output))
    return 0


if __name__ == "__main__":
    sys.exit(main())
