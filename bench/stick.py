#!/usr/bin/env python3
"""What Strongroom writes to a drive, and what reaches the device, for each operation.

Makes a file-system image of the given kind on a loop device, fills its root with
entries and runs the program's operations on it one by one, each as a whole run of
the tool from a program folder elsewhere (the way a person starts it from another
drive), under strace. From the trace it counts the bytes the tool writes into files
(on the drive, into the drive's program folder, and elsewhere: the user's records)
and the flush calls it makes (fsync, fdatasync, syncfs, sync, sync_file_range),
on the drive and elsewhere.
Around each operation the drive is mounted and then unmounted, so everything the
operation left in the system's caches (or in a FUSE driver's own) has reached the
device when its counters (/sys/block/loopN/stat: sectors written, flush requests)
are read; the mount and unmount's own writes are in every row, the rename floor's
too, which asks for no flush itself.

Usage: stick.py FSTYPE WORK CLI FLOOR ENTRIES BIG_ENTRIES OUT.json
  FSTYPE       ext4 or exfat (exfat-fuse)
  CLI          the program folder's strongroom-cli
  FLOOR        bench/rename_floor
  ENTRIES      entries on the root for every operation
  BIG_ENTRIES  entries for a second protect and unprotect, to see flushes not grow"""
import json
import os
import re
import subprocess
import sys
import tempfile

WRITES = ("write", "pwrite64", "writev", "pwritev", "pwritev2")
FLUSHES = ("fsync", "fdatasync", "syncfs", "sync", "sync_file_range")
TRACE = re.compile(r"^\d+\s+(\w+)\((\d+)<([^>]*)>.*\)\s+=\s+(-?\d+)")
PASSWORD = "bench-password\n"


def run(*args, **kwargs):
    return subprocess.run(args, check=True, **kwargs)


class Drive:
    def __init__(self, fstype, work):
        self.fstype = fstype
        self.image = os.path.join(work, f"{fstype}.img")
        self.mount_point = os.path.join(work, f"{fstype}-drive")
        os.makedirs(self.mount_point)
        with open(self.image, "wb") as image:
            image.truncate(512 << 20)
        if fstype == "ext4":
            run("mkfs.ext4", "-q", self.image)
        else:
            run("mkfs.exfat", "-L", "STICK", self.image, stdout=subprocess.DEVNULL)
        self.loop = run("losetup", "-f", "--show", self.image, capture_output=True,
                        text=True).stdout.strip()
        self.mounted = False

    def mount(self):
        if self.fstype == "ext4":
            run("mount", self.loop, self.mount_point)
        else:
            run("mount.exfat-fuse", self.loop, self.mount_point,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mounted = True

    def unmount(self):
        run("umount", self.mount_point)
        self.mounted = False

    def counters(self):
        """Bytes written to the device and flush requests it received so far."""
        with open(f"/sys/block/{os.path.basename(self.loop)}/stat") as f:
            fields = [int(v) for v in f.read().split()]
        return fields[6] * 512, fields[15]

    def close(self):
        if self.mounted:
            self.unmount()
        run("losetup", "-d", self.loop)


def traced(command, drive_root, environment):
    """Runs COMMAND under strace; returns the counted writes and flushes."""
    with tempfile.NamedTemporaryFile("r", suffix=".trace") as out:
        result = subprocess.run(
            ["strace", "-f", "-qq", "-y", "-e", "trace=" + ",".join(WRITES + FLUSHES),
             "-o", out.name] + command, input=PASSWORD, text=True, capture_output=True,
            env=environment, check=False)
        if result.returncode != 0:
            sys.exit(f"stick.py: {' '.join(command)} failed ({result.returncode}): "
                     f"{result.stdout}{result.stderr}")
        counts = {"drive_bytes": 0, "program_folder_bytes": 0, "other_bytes": 0, "flushes": 0,
                  "other_flushes": 0}
        program_folder = os.path.join(drive_root, "KestrelVaultExt") + "/"
        for line in out:
            match = TRACE.match(line)
            if not match:
                continue
            call, fd, path, returned = match.group(1), int(match.group(2)), match.group(3), \
                int(match.group(4))
            on_drive = path.startswith(drive_root + "/") or path == drive_root
            if call in FLUSHES:
                counts["flushes" if on_drive else "other_flushes"] += 1
            elif returned > 0 and fd > 2 and path.startswith("/") and not path.startswith("/dev/"):
                if path.startswith(program_folder):
                    counts["program_folder_bytes"] += returned
                    counts["drive_bytes"] += returned
                elif on_drive:
                    counts["drive_bytes"] += returned
                else:
                    counts["other_bytes"] += returned
        return counts


def make_entries(root, first, count):
    """Entries `first` to `first + count - 1`: half empty files, half folders."""
    for i in range(first, first + count):
        path = os.path.join(root, f"entry-{i:06d}")
        if i % 2:
            os.mkdir(path)
        else:
            open(path, "w").close()


def main():
    fstype, work, cli, floor, entries, big_entries, target = sys.argv[1:8]
    entries, big_entries = int(entries), int(big_entries)
    environment = dict(os.environ, XDG_DATA_HOME=os.path.join(work, f"{fstype}-records"))
    drive = Drive(fstype, work)
    root = drive.mount_point
    results = []
    try:
        drive.mount()
        make_entries(root, 0, entries)
        os.mkdir(os.path.join(root, "item"))
        with open(os.path.join(root, "item", "file.txt"), "w") as f:
            f.write("content\n")
        drive.unmount()

        def measure(name, command, count=entries):
            drive.mount()
            before = drive.counters()
            counts = traced(command, root, environment)
            drive.unmount()
            after = drive.counters()
            counts.update(name=name, entries=count, device_bytes=after[0] - before[0],
                          device_flushes=after[1] - before[1])
            results.append(counts)
            print(f"   {fstype} {name}: {counts}", flush=True)

        tool = [cli, "--password-stdin"]
        measure("first protect", tool + ["protect", root])
        measure("unprotect", tool + ["unprotect", root])
        measure("protect again", tool + ["protect", root])
        measure("unprotect again", tool + ["unprotect", root])
        measure("lock one item", tool + ["lock", os.path.join(root, "item")])
        measure("unlock it", tool + ["unlock", os.path.join(root, "item")])
        measure("rename floor in", [floor, "in", root])
        measure("rename floor out", [floor, "out", root])
        drive.mount()
        make_entries(root, entries, big_entries - entries)
        drive.unmount()
        measure("protect again", tool + ["protect", root], big_entries)
        measure("unprotect again", tool + ["unprotect", root], big_entries)
    finally:
        drive.close()
    with open(target, "w") as out:
        json.dump(results, out, indent=1)


if __name__ == "__main__":
    main()
