"""Many copies of the tool at once on one drive: 12 unlock items locked
beforehand while 12 lock others. In the kill variant each copy dies at a
different disk-changing call while the others run. Then every interrupted
operation is run again and every item unlocked: each must be back, with its
content, and no password line or record left."""
import os

import operations
from drive import PASSWORD_FILE

TOOLS = 24
# Where a copy of the kill variant dies: the n-th call of one kind.
KILL_POINTS = [("fsync", 1), ("fsync", 2), ("fsync", 3), ("fsync", 4), ("renameat2", 1),
               ("rename", 1), ("rename", 2), ("unlink", 1), ("mkdir", 1), ("rmdir", 1),
               ("write", 5), ("write", 10)]


class Figures:
    def __init__(self):
        self.rounds = self.killed = 0
        self.counts = {"lost": 0, "failed without a kill": 0, "lines left": 0,
                       "records left": 0, "not unlocked": 0, "records unreadable": 0}
        self.notes = []

    def add(self, key, note, n=1):
        self.counts[key] += n
        if len(self.notes) < 10:
            self.notes.append("%s: %s" % (key, note))

    def failed(self):
        """Also a failure: no copy was killed, so the kill rounds checked nothing."""
        return any(self.counts.values()) or self.killed == 0

    def line(self):
        return ", ".join("%d %s" % (v, k) for k, v in self.counts.items())


def item(drive, i):
    return os.path.join(drive.root, "item-%02d" % i)


def password_lines(drive):
    try:
        with open(os.path.join(drive.root, PASSWORD_FILE), "rb") as f:
            return f.read().decode("utf-16-le", "replace").count(";")
    except OSError:
        return 0


def one_round(tool, drive, kill, figures, shift=0):
    for i in range(TOOLS):
        with open(item(drive, i), "w") as f:
            f.write("item %d" % i)
    half = TOOLS // 2
    for i in range(half):
        tool.run(drive, ["lock", item(drive, i)])
    runs = []
    for i in range(TOOLS):
        args = ["unlock" if i < half else "lock", item(drive, i)]
        strace = ()
        if kill:
            name, n = KILL_POINTS[(i + shift) % len(KILL_POINTS)]
            strace = ("-f", "-o", "/dev/null", "-e", "trace=" + name,
                      "-e", "inject=%s:signal=SIGKILL:when=%d" % (name, n))
        runs.append((args, strace))
    results = tool.run_together(drive, runs)
    figures.rounds += 1
    for (args, _), result in zip(runs, results):
        if result.killed:
            figures.killed += 1
            tool.run(drive, args)  # the interrupted operation, run again
        elif not result.done:
            figures.add("failed without a kill", "%s: %s" % (" ".join(args[:1]),
                                                             result.err.strip()[-80:]))
    for i in range(TOOLS):
        if not os.path.exists(item(drive, i)) or os.path.exists(item(drive, i) + ".kvlt"):
            if not tool.run(drive, ["unlock", item(drive, i)]).done:
                figures.add("not unlocked", "item-%02d" % i)
    for i in range(TOOLS):
        try:
            with open(item(drive, i)) as f:
                if f.read() == "item %d" % i:
                    continue
        except OSError:
            pass
        figures.add("lost", "item-%02d" % i)
    if password_lines(drive):
        figures.add("lines left", str(password_lines(drive)), password_lines(drive))
    listing = operations.status(tool, drive)
    if listing is None:
        figures.add("records unreadable", "status --json: %s" % tool.outputs[-1].strip()[-80:])
    elif listing["locked"]:
        figures.add("records left", str(len(listing["locked"])), len(listing["locked"]))


def run(tool, drive, long):
    """One round without kills, then kill rounds: one, or in the long mode one per
    shift of the kill points along the copies."""
    figures = Figures()
    rounds = [(False, 0)] + [(True, shift) for shift in
                             (range(len(KILL_POINTS)) if long else [0])]
    for kill, shift in rounds:
        drive.restore("base")
        one_round(tool, drive, kill, figures, shift)
    drive.restore("base")
    return figures
