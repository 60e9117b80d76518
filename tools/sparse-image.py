#!/usr/bin/env python3
"""Writes a disc image as a sparse fuzzing input for fuzz/fuzz_image.cpp:
"SPARSE2\\0", then per sector that is not all zeros its number (4 bytes,
little-endian), the count of its bytes up to the last non-zero one (2 bytes,
little-endian) and those bytes. Left out: the UDF anchors genisoimage pads an
image's end with, but for those at sector 256 and in the last sector, the only
ones the reader looks at; and the information files' sectors ("DVDVIDEO-"),
file data the reader reads but never looks into. The last sector is always
written, so that the input's image is as long as the image.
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
        out.write(b"SPARSE2\0")
        for number in range(last + 1):
            sector = data[number * SECTOR:(number + 1) * SECTOR].rstrip(b"\0")
            anchor = sector[0:2] == b"\x02\x00" and sector[12:16] == struct.pack("<I", number)
            file_data = sector.startswith(b"DVDVIDEO-")
            if number == last or (sector and not file_data and (not anchor or number == 256)):
                out.write(struct.pack("<IH", number, len(sector)) + sector)

if __name__ == "__main__":
    main()
