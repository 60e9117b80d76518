#!/usr/bin/env python3
"""Writes an image's sectors that are not all zeros as a sparse fuzzing input
for fuzz/fuzz_image.cpp: "SPARSE1\\0", then per sector its number (4 bytes,
little-endian) and its 2048 bytes. The UDF anchors genisoimage pads an image's
end with are left out, but for those at sector 256 and in the last sector,
the only ones the reader looks at.
    tools/sparse-image.py IMAGE OUTPUT"""
import struct
import sys

SECTOR = 2048

def main():
    image, output = sys.argv[1], sys.argv[2]
    with open(image, "rb") as source:
        data = source.read()
    last = (len(data) + SECTOR - 1) // SECTOR - 1
    with open(output, "wb") as out:
        out.write(b"SPARSE1\0")
        for number in range(last + 1):
            sector = data[number * SECTOR:(number + 1) * SECTOR].ljust(SECTOR, b"\0")
            anchor = sector[0:2] == b"\x02\x00" and sector[12:16] == struct.pack("<I", number)
            if any(sector) and (not anchor or number in (256, last)):
                out.write(struct.pack("<I", number) + sector)

if __name__ == "__main__":
    main()
