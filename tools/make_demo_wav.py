#!/usr/bin/env python3
"""Writes a short synthetic stereo mix (bass, chords, hats) as a 24-bit WAV, for demo renders.

Usage: make_demo_wav.py OUT.wav [SECONDS]
"""
import math
import random
import struct
import sys
import wave

RATE = 48000


def main():
    if len(sys.argv) < 2 or sys.argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if len(sys.argv) >= 2 else 2

    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 8.0
    rng = random.Random(7)
    frames = bytearray()
    chord = [220.0, 277.18, 329.63]
    beat = RATE // 2

    for n in range(int(seconds * RATE)):
        t = n / RATE
        in_beat = n % beat
        kick = math.sin(2 * math.pi * 55 * t) * math.exp(-in_beat / (0.12 * RATE))
        bass = 0.35 * math.sin(2 * math.pi * 55 * t) + 0.1 * math.sin(2 * math.pi * 110 * t)
        pad = sum(math.sin(2 * math.pi * f * t + i) for i, f in enumerate(chord)) / len(chord)
        hat = (rng.random() - 0.5) * math.exp(-((n + beat // 2) % beat) / (0.02 * RATE))
        left = 0.45 * kick + 0.3 * bass + 0.2 * pad + 0.15 * hat
        right = 0.45 * kick + 0.3 * bass + 0.2 * math.sin(2 * math.pi * 0.25 * t + 1) * pad + 0.2 * hat
        for sample in (left, right):
            value = max(-1.0, min(1.0, sample * 0.8))
            frames += struct.pack("<i", int(value * 8388607))[:3]

    with wave.open(sys.argv[1], "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(3)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
