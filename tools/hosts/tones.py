#!/usr/bin/env python3
"""The test signal of the standalone check and the measurement of what came back.

  tones.py write OUT.wav                     three steady tones, stereo, 48 kHz, 16-bit
  tones.py compare INPUT RENDERED RECORDED   checks the recording against the offline render

The tones (low, middle, high, none a harmonic of another) sit at -20 dBFS each, well under the
ceiling's knee. A tone's gain is its level in an output over its level in the input, measured over
the steady part in short Hann-windowed pieces (Goertzel); the median of the pieces is taken, so a
period the JACK server dropped on a loaded machine spoils one piece, not the measurement.

compare prints one line and exits 1 when the recording is silent, when the tones' gains differ
from the offline renderer's (the same effect at the same settings) by more than 0.5 dB, or when
they are too close to unity gain to tell the effect from a bypass.
"""

import math
import struct
import sys

RATE = 48000
TONES_HZ = (97, 1013, 9973)
TONE_LEVEL = 0.1  # -20 dBFS
SECONDS = 3.0
FADE_SECONDS = 0.02
SKIP_SECONDS = 0.5  # past the fade-in and the effect's smoothing
WINDOW = RATE  # one second of steady signal is measured
PIECES = 8      # in pieces of an eighth of a second each
ONSET = 0.01
MATCH_DB = 0.5
AUDIBLE_DB = 1.0
SILENCE_DBFS = -40.0


def write(path):
    frames = int(SECONDS * RATE)
    fade = int(FADE_SECONDS * RATE)
    data = bytearray()
    for n in range(frames):
        envelope = min(1.0, n / fade, (frames - 1 - n) / fade)
        value = envelope * sum(TONE_LEVEL * math.sin(2 * math.pi * f * n / RATE) for f in TONES_HZ)
        sample = int(round(value * 32767))
        data += struct.pack("<hh", sample, sample)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 1, 2, RATE,
                         RATE * 4, 4, 16, b"data", len(data))
    with open(path, "wb") as out:
        out.write(header + data)


def read(path):
    """Returns (rate, [left samples], [right samples]) from 16/24/32-bit integer or 32-bit float WAV."""
    with open(path, "rb") as source:
        blob = source.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(f"{path} is not a WAV file")
    position, fmt, payload = 12, None, None
    while position + 8 <= len(blob):
        chunk, size = struct.unpack_from("<4sI", blob, position)
        body = blob[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == 0xFFFE:  # extensible: the real format is the sub-format's first two bytes
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif chunk == b"data":
            payload = body
        position += 8 + size + (size & 1)
    if fmt is None or payload is None:
        raise ValueError(f"{path} lacks a fmt or data chunk")
    kind, channels, rate, _, _, bits = fmt
    width = bits // 8
    count = len(payload) // width
    if kind == 3 and bits == 32:
        values = struct.unpack(f"<{count}f", payload[:count * 4])
    elif kind == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack(f"<{count}h", payload[:count * 2])]
    elif kind == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack(f"<{count}i", payload[:count * 4])]
    elif kind == 1 and bits == 24:
        values = [int.from_bytes(payload[i:i + 3], "little", signed=True) / 8388608.0
                  for i in range(0, count * 3, 3)]
    else:
        raise ValueError(f"{path}: unsupported WAV format {kind}/{bits}")
    left = list(values[0::channels])
    right = list(values[1::channels]) if channels > 1 else left
    return rate, left, right


def steady_part(samples):
    """One second, starting SKIP_SECONDS after the signal first appears."""
    onset = next((i for i, v in enumerate(samples) if abs(v) > ONSET), None)
    if onset is None:
        return None
    start = onset + int(SKIP_SECONDS * RATE)
    part = samples[start:start + WINDOW]
    return part if len(part) == WINDOW else None


def tone_level(samples, frequency):
    """The tone's amplitude in a Hann-windowed piece (the window's gain cancels in a ratio)."""
    count = len(samples)
    coefficient = 2 * math.cos(2 * math.pi * frequency / RATE)
    previous = before = 0.0
    for i, value in enumerate(samples):
        weight = 0.5 - 0.5 * math.cos(2 * math.pi * i / count)
        previous, before = value * weight + coefficient * previous - before, previous
    power = previous * previous + before * before - coefficient * previous * before
    return 2 * math.sqrt(max(power, 0.0)) / count


def decibels(ratio):
    return 20 * math.log10(max(ratio, 1e-12))


def gains(reference, output):
    """Each tone's gain from reference to output: the median over the pieces."""
    size = len(reference) // PIECES
    result = []
    for f in TONES_HZ:
        pieces = sorted(decibels(tone_level(output[k * size:(k + 1) * size], f)
                                 / tone_level(reference[k * size:(k + 1) * size], f))
                        for k in range(PIECES))
        result.append(0.5 * (pieces[PIECES // 2 - 1] + pieces[PIECES // 2]))
    return result


def compare(input_path, rendered_path, recorded_path):
    signals = {}
    for name, path in (("input", input_path), ("render", rendered_path), ("recording", recorded_path)):
        rate, left, right = read(path)
        if rate != RATE:
            return f"the {name} runs at {rate} Hz, not {RATE}"
        signals[name] = (left, right)

    for side, channel in (("left", 0), ("right", 1)):
        recorded = signals["recording"][channel]
        peak = max((abs(v) for v in recorded), default=0.0)
        if decibels(peak) < SILENCE_DBFS:
            return f"the {side} output is silent (peak {decibels(peak):.1f} dBFS)"
        parts = {name: steady_part(signals[name][channel]) for name in signals}
        short = [name for name, part in parts.items() if part is None]
        if short:
            return f"the {side} channel of the {', '.join(short)} holds less than {SKIP_SECONDS + 1:g} s of signal"
        expected = gains(parts["input"], parts["render"])
        heard = gains(parts["input"], parts["recording"])
        described = ", ".join(f"{f} Hz {h:+.2f} dB (renderer {e:+.2f} dB)"
                              for f, h, e in zip(TONES_HZ, heard, expected))
        if max(abs(e) for e in expected) < AUDIBLE_DB:
            return f"the defaults change no tone by {AUDIBLE_DB} dB, so a bypass could not be told apart: {described}"
        if max(abs(h) for h in heard) < AUDIBLE_DB:
            return f"the {side} output is the input unchanged (bypassed?): {described}"
        if any(abs(h - e) > MATCH_DB for h, e in zip(heard, expected)):
            return f"the {side} output differs from the offline render by more than {MATCH_DB} dB: {described}"
        print(f"{side}: {described}")
    return None


def main(argv):
    if len(argv) == 3 and argv[1] == "write":
        write(argv[2])
        return 0
    if len(argv) == 5 and argv[1] == "compare":
        problem = compare(*argv[2:])
        if problem:
            print(problem)
            return 1
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
