#!/usr/bin/env python3
"""Fills a folder with COUNT top-level entries, half files and half folders (each
folder holding one file), sharing TOTAL bytes of incompressible content evenly."""
import os
import sys


def main():
    root, count, total = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    os.makedirs(root, exist_ok=True)
    chunk = os.urandom(1 << 20)
    per_entry = total // count
    for i in range(count):
        if i % 2:
            folder = os.path.join(root, f"folder-{i:05d}")
            os.mkdir(folder)
            path = os.path.join(folder, "content.bin")
        else:
            path = os.path.join(root, f"file-{i:05d}.bin")
        with open(path, "wb") as out:
            left = per_entry
            while left > 0:
                piece = min(left, len(chunk))
                out.write(chunk[:piece])
                left -= piece


if __name__ == "__main__":
    main()
