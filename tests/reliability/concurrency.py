"""Many copies of the tool at once on one drive: of 12 items locked beforehand, 9
are unlocked and 3 get a new password while 12 others are locked, and the same
with folders disguised beforehand (restored, or given a new password) while 12
others are disguised, on a drive mounted elsewhere since, for a computer with no
records of it. In the kill variant each copy dies at a different disk-changing
call while the others run. Then every interrupted operation is run again and
every item unlocked or restored: each must be back, with its content, opened
with its new password where it got one and never with the old, and no password
line, line of the drive's list or record left."""
import os

import operations
from drive import DISGUISE_LIST, PASSWORD_FILE
from faults import NEW_PASSWORD, PASSWORD

TOOLS = 24
# Where a copy of the kill variant dies: the n-th call of one kind.
KILL_POINTS = [("fsync", 1), ("fsync", 2), ("fsync", 3), ("fsync", 4), ("renameat2", 1),
               ("rename", 1), ("rename", 2), ("unlink", 1), ("mkdir", 1), ("rmdir", 1),
               ("write", 5), ("write", 10)]
SUFFIX = operations.DISGUISED[len(operations.ITEM):]


class Figures:
    def __init__(self):
        self.rounds = self.killed = 0
        self.counts = {"lost": 0, "failed without a kill": 0, "lines left": 0,
                       "records left": 0, "not unlocked or restored": 0,
                       "old password opened": 0, "records unreadable": 0}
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


def lines_in(drive, rel):
    try:
        with open(os.path.join(drive.root, rel), "rb") as f:
            return f.read().decode("utf-16-le", "replace").count(";")
    except OSError:
        return 0


# The commands that hide item `i` and bring it back, where it is hidden, and the
# file that holds its content: a file locked, or a folder disguised.
def hide(drive, i, disguise):
    return ["disguise", item(drive, i), "--as", "printers"] if disguise else ["lock", item(drive, i)]


def bring_back(drive, i, disguise):
    return ["restore" if disguise else "unlock", item(drive, i)]


def hidden(drive, i, disguise):
    return item(drive, i) + (SUFFIX if disguise else ".kvlt")


def content_file(drive, i, disguise):
    return os.path.join(item(drive, i), "f") if disguise else item(drive, i)


def new_password(i):
    """Whether item `i`, hidden beforehand, gets a new password in the round."""
    return i % 4 == 0 and i < TOOLS // 2


def one_round(tool, drive, kill, figures, shift=0, disguise=False):
    for i in range(TOOLS):
        os.makedirs(os.path.dirname(content_file(drive, i, disguise)), exist_ok=True)
        with open(content_file(drive, i, disguise), "w") as f:
            f.write("item %d" % i)
    half = TOOLS // 2
    for i in range(half):
        tool.run(drive, hide(drive, i, disguise))
    if disguise:
        drive.move_elsewhere()
    runs = []
    for i in range(TOOLS):
        args = bring_back(drive, i, disguise) if i < half else hide(drive, i, disguise)
        password = PASSWORD
        if new_password(i):
            args, password = ["passwd", item(drive, i)], PASSWORD + "\n" + NEW_PASSWORD
        strace = ()
        if kill:
            name, n = KILL_POINTS[(i + shift) % len(KILL_POINTS)]
            strace = ("-f", "-o", "/dev/null", "-e", "trace=" + name,
                      "-e", "inject=%s:signal=SIGKILL:when=%d" % (name, n))
        runs.append((args, strace, password))
    results = tool.run_together(drive, runs)
    figures.rounds += 1
    for (args, _, password), result in zip(runs, results):
        if result.killed:
            figures.killed += 1
            # The interrupted operation, run again (a new password the killed run
            # already set refuses it as a wrong one: it is done).
            tool.run(drive, args, password=password)
        elif not result.done:
            figures.add("failed without a kill", "%s: %s" % (" ".join(args[:1]),
                                                             result.err.strip()[-80:]))
    for i in range(TOOLS):
        if new_password(i) and tool.run(drive, bring_back(drive, i, disguise)).done:
            figures.add("old password opened", "item-%02d" % i)
        if not os.path.exists(item(drive, i)) or os.path.exists(hidden(drive, i, disguise)):
            password = NEW_PASSWORD if new_password(i) else PASSWORD
            if not tool.run(drive, bring_back(drive, i, disguise), password=password).done:
                figures.add("not unlocked or restored", "item-%02d" % i)
    for i in range(TOOLS):
        try:
            with open(content_file(drive, i, disguise)) as f:
                if f.read() == "item %d" % i:
                    continue
        except OSError:
            pass
        figures.add("lost", "item-%02d" % i)
    left = lines_in(drive, DISGUISE_LIST if disguise else PASSWORD_FILE)
    if left:
        figures.add("lines left", str(left), left)
    listing = operations.status(tool, drive)
    kind = "disguised" if disguise else "locked"
    if listing is None:
        figures.add("records unreadable", "status --json: %s" % tool.outputs[-1].strip()[-80:])
    elif listing[kind]:
        figures.add("records left", str(len(listing[kind])), len(listing[kind]))


def run(tool, drive, long):
    """For locks, then disguises: one round without kills, then kill rounds: one,
    or in the long mode one per shift of the kill points along the copies."""
    figures = Figures()
    rounds = [(False, 0)] + [(True, shift) for shift in
                             (range(len(KILL_POINTS)) if long else [0])]
    for disguise in (False, True):
        for kill, shift in rounds:
            drive.restore("base")
            one_round(tool, drive, kill, figures, shift, disguise)
    drive.restore("base")
    return figures
