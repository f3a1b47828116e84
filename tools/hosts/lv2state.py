#!/usr/bin/env python3
"""Reads and writes Brevane's saved state where LV2 hosts keep it, for the host checks.

An LV2 host saves a plug-in's state as a folder with state.ttl; Brevane's LV2 build stores its
whole state there as one string property: the saved-state blob ("VC2!" header, then the XML with
one PARAM element per parameter) in JUCE's own text encoding of binary data (MemoryBlock's
toBase64Encoding: the byte count, a dot, then six bits per character, least significant first).

  lv2state.py params SOURCE             prints id=value for every parameter
  lv2state.py compare EXPECTED ACTUAL   prints the parameters that differ; exit status 1 if any do
  lv2state.py inject FOLDER BLOB        replaces the state in FOLDER/state.ttl with the blob file

SOURCE, EXPECTED and ACTUAL are a state folder, a blob file, or a text file of id=value lines.
"""

import pathlib
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

STATE_PROPERTY = "urn:orvel:brevane:StateString"
STATE_PATTERN = re.compile(r'(<' + re.escape(STATE_PROPERTY) + r'>\s+)"([0-9]+\.[A-Za-z0-9+.]*)"')
ENABLED_PATTERN = re.compile(r'(lv2:symbol "enabled" ;\s*pset:value )([-0-9.eE+]+)')

# Values are single-precision floats written with many digits; anything closer than this is the
# same value.
TOLERANCE = 1e-4


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(2)


JUCE_ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_decode(text):
    size, _, characters = text.partition(".")
    number = 0
    for index, character in enumerate(characters):
        number |= JUCE_ALPHABET.index(character) << (6 * index)
    return (number & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little")


def juce_encode(blob):
    number = int.from_bytes(blob, "little")
    count = (len(blob) * 8 + 5) // 6
    return f"{len(blob)}." + "".join(JUCE_ALPHABET[(number >> (6 * i)) & 63] for i in range(count))


def blob_from_folder(folder):
    ttl = pathlib.Path(folder) / "state.ttl"
    if not ttl.is_file():
        fail(f"no state.ttl in {folder}")
    match = STATE_PATTERN.search(ttl.read_text(encoding="utf-8"))
    if not match:
        fail(f"{ttl} holds no {STATE_PROPERTY}")
    return juce_decode(match.group(2))


def params_from_blob(blob):
    if len(blob) < 9 or blob[:4] != b"VC2!":
        fail("not a saved-state blob (no VC2! header)")
    (length,) = struct.unpack_from("<I", blob, 4)
    text = blob[8:8 + length].rstrip(b"\0").decode("utf-8")
    root = ElementTree.fromstring(text)
    return {param.get("id"): float(param.get("value")) for param in root.iter("PARAM")}


def load(source):
    path = pathlib.Path(source)
    if path.is_dir():
        return params_from_blob(blob_from_folder(path))
    data = path.read_bytes()
    if data[:4] == b"VC2!":
        return params_from_blob(data)
    values = {}
    for line in data.decode("utf-8").splitlines():
        if line.strip():
            key, value = line.split("=", 1)
            values[key.strip()] = float(value)
    return values


def command_params(source):
    for key, value in load(source).items():
        print(f"{key}={value:g}")


def command_compare(expected_source, actual_source):
    expected = load(expected_source)
    actual = load(actual_source)
    wrong = []
    for key, value in expected.items():
        if key not in actual:
            wrong.append(f"{key} missing (want {value:g})")
        elif abs(actual[key] - value) > TOLERANCE:
            wrong.append(f"{key}={actual[key]:g} (want {value:g})")
    if wrong:
        print(f"{len(wrong)} of {len(expected)} wrong: " + ", ".join(wrong))
        sys.exit(1)


def command_inject(folder, blob_file):
    """The blob goes in as the plug-in's state; the host's enable port follows its bypass value,
    since the LV2 build drives its bypass parameter from that port on every block."""
    blob = pathlib.Path(blob_file).read_bytes()
    bypass = params_from_blob(blob).get("bypass", 0.0) >= 0.5
    ttl = pathlib.Path(folder) / "state.ttl"
    text = ttl.read_text(encoding="utf-8")
    encoded = juce_encode(blob)
    text, found = STATE_PATTERN.subn(lambda m: m.group(1) + '"' + encoded + '"', text)
    if found != 1:
        fail(f"{ttl} holds no {STATE_PROPERTY}")
    text = ENABLED_PATTERN.sub(lambda m: m.group(1) + ("0.0" if bypass else "1.0"), text)
    ttl.write_text(text, encoding="utf-8")


def main(argv):
    commands = {"params": (command_params, 1), "compare": (command_compare, 2), "inject": (command_inject, 2)}
    if len(argv) < 2 or argv[1] not in commands or len(argv) - 2 != commands[argv[1]][1]:
        print(__doc__, file=sys.stderr)
        return 2
    commands[argv[1]][0](*argv[2:])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
