#!/usr/bin/env python3
"""Takes the product files out of a built AILirvoSetup.exe, as its staging does.

payload_extract.py WIZARD.exe OUTPUT_DIR

The payload sits verbatim in the wizard's resources (RCDATA 301); its layout is
payload/payload_format.h: a 24-byte header ("LIRVOPAY", version 1, member count),
80-byte index entries (name, size, CRC-32, offset), then the members. Every member's
CRC is checked, and the written names are printed one a line.
"""
import os
import sys
import zlib

HEADER, ENTRY, NAME = 24, 80, 64


def u32(b, at):
    return int.from_bytes(b[at:at + 4], "little")


def members(image):
    """The (name, bytes) pairs of the first well-formed payload in image."""
    at = image.find(b"LIRVOPAY")
    while at >= 0:
        count = u32(image, at + 12)
        if u32(image, at + 8) == 1 and 1 <= count <= 32 and image[at + 16:at + 24] == bytes(8):
            found = []
            for i in range(count):
                e = at + HEADER + ENTRY * i
                name = image[e:e + NAME].split(b"\0", 1)[0].decode("utf-8")
                size, crc, offset = u32(image, e + 64), u32(image, e + 68), int.from_bytes(image[e + 72:e + 80], "little")
                data = image[at + offset:at + offset + size]
                if len(data) != size or zlib.crc32(data) != crc:
                    break
                found.append((name, data))
            else:
                return found
        at = image.find(b"LIRVOPAY", at + 1)
    raise SystemExit("no intact payload found")


def main():
    wizard, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(wizard, "rb") as f:
        image = f.read()
    for name, data in members(image):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        print(name)


if __name__ == "__main__":
    main()
