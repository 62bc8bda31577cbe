#!/usr/bin/env python3
"""Grows a drive that holds one locked item, SEED, to COUNT locked items.

The password file and the record and history files get COUNT-1 copies of the
seed's own lines, each naming another item, and each of those items is put in
the vault beside the seed as an empty file; so every line is one the product
wrote itself, and every item it names really is in the vault.

Usage: fill_vault.py DRIVE RECORDS_FOLDER SEED COUNT"""
import os
import sys


def read_lines(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-16-le").lstrip("\ufeff")
    return [line for line in text.split("\r\n") if line]


def write_lines(path, lines):
    with open(path, "wb") as f:
        f.write(("\ufeff" + "".join(line + "\r\n" for line in lines)).encode("utf-16-le"))


def find(top, name):
    for folder, dirs, files in os.walk(top):
        if name in dirs or name in files:
            return os.path.join(folder, name)
    sys.exit(f"fill_vault.py: {name} not found under {top}")


def main():
    drive, records, seed, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    vault_top = os.path.join(drive, "RECYCLER.BIN1")
    seed_path = os.path.join(drive, seed)
    names = [f"filler-{i:05d}" for i in range(1, count)]
    files = [find(vault_top, "kvltpwd.ini"),
             os.path.join(records, "EncryptRecord.ini"),
             os.path.join(records, "EncryptHistory.ini")]
    # A password line keys the seed by the drive root, "//" and the path below it;
    # the records by its path.
    keys = [drive.rstrip("/") + "//" + seed, seed_path, seed_path]
    for path, key in zip(files, keys):
        lines = read_lines(path)
        seed_lines = [line for line in lines if line.startswith(key + ";")]
        if len(seed_lines) != 1:
            sys.exit(f"fill_vault.py: {path} does not hold one line for {key}")
        clones = [seed_lines[0].replace(key, key[:-len(seed)] + name, 1) for name in names]
        write_lines(path, clones + lines)
    vault = os.path.dirname(find(vault_top, seed))
    for name in names:
        open(os.path.join(vault, name), "wb").close()


if __name__ == "__main__":
    main()
