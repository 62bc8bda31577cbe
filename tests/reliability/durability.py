"""Audits a clean run's trace: every file written and every folder whose entries
changed is flushed before the success message."""
import os
import re

import faults

QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')
FD_PATH = re.compile(r"^\d+<(.*)>$")


def fd_path(arg):
    m = FD_PATH.match(arg.strip())
    return m.group(1) if m else None


def unflushed_at_success(log, watched):
    """The files and folders under `watched` left unflushed when the tool writes
    its success message, or None when it printed none."""
    dirty = set()
    with open(log, errors="replace") as f:
        for line in f:
            m = faults.LINE.match(line)
            if not m or m.group(3).startswith("-"):
                continue
            name, args = m.group(1), m.group(2)
            first = args.split(",")[0]
            paths = QUOTED.findall(args)
            if name in ("write", "pwrite64", "writev"):
                if "pipe:" in first and first.startswith("1<"):
                    return sorted(p for p in dirty if p.startswith(watched))
                if fd_path(first):
                    dirty.add(fd_path(first))
            elif name == "syncfs" and fd_path(first):
                # Flushes every file and folder of that file system; the drive is one.
                if fd_path(first).startswith(watched):
                    dirty = {p for p in dirty if not p.startswith(watched)}
            elif name in faults.FLUSHES and fd_path(first):
                dirty.discard(fd_path(first))
            elif name in ("rename", "renameat", "renameat2", "mkdir", "mkdirat", "unlink",
                          "unlinkat", "rmdir", "symlink", "link", "linkat") or \
                    (name in ("open", "openat") and "O_EXCL" in args):
                for p in paths:
                    dirty.add(os.path.dirname(p))
                if name.startswith("rename") and len(paths) == 2 and paths[0] in dirty:
                    dirty.add(paths[1])  # unflushed content keeps its state under the new name
                if name.startswith(("rename", "rmdir", "unlink")):
                    dirty.discard(paths[0])  # gone from there: nothing to flush
    return None
