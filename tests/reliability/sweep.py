"""Fails one operation at every disk-changing call in turn, then proves the
drive converges: the interrupted operation run again (or its inverse) completes,
nothing is lost or doubled, the drive is wholly in one state, and every rewritten
file held its complete old or new content at the point of failure."""
import glob
import os
import re
import shutil

import content
import faults
from drive import DISGUISE_LIST, PASSWORD_FILE, VAULT

TIME = re.compile(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d")
# A whole password verifier: its salt is new on every run. One cut short does not
# match, so a torn line still shows.
VERIFIER = re.compile(r"\$argon2id\$v=19\$m=\d+,t=\d+,p=\d+\$[A-Za-z0-9+/]{22}\$[A-Za-z0-9+/]{43}")


def rewritten_files(drive):
    """The password file and the record files, decoded, with times and verifiers
    masked."""
    files = {"password file": os.path.join(drive.root, PASSWORD_FILE),
             "list of disguised folders": os.path.join(drive.root, DISGUISE_LIST)}
    for stem in ("EncryptRecord", "EncryptHistory", "CamouflageRecord", "CamouflageHistory"):
        files[stem] = os.path.join(drive.records_folder(), stem + ".ini")
    texts = {}
    for name, path in files.items():
        try:
            with open(path, "rb") as f:
                text = TIME.sub("T", f.read().decode("utf-16-le", "replace"))
                text = VERIFIER.sub("V", text)
            # A file without a line says what a missing one says: nothing kept.
            texts[name] = text.lstrip("\ufeff") or None
        except OSError:
            texts[name] = None
    return texts


class Figures:
    KEYS = ["points", "lost", "duplicated", "not converged", "mixed", "torn rewrites",
            "success after failure", "unclear failure texts", "warning without effect",
            "done with a warning"]
    # Counts that are no fault: runs that took effect and said what failed after.
    NOT_FAULTS = {"points", "done with a warning"}

    def __init__(self):
        self.counts = {k: 0 for k in self.KEYS}
        self.faults = []

    def add(self, key, detail=None, n=1):
        self.counts[key] += n
        if detail and key not in self.NOT_FAULTS and len(self.faults) < 20:
            self.faults.append("%s: %s" % (key, detail))

    def merge(self, other):
        for k in self.KEYS:
            self.counts[k] += other.counts[k]
        self.faults += other.faults[:20 - len(self.faults)]

    def failed(self):
        return any(v for k, v in self.counts.items() if k not in self.NOT_FAULTS)

    def failed_sweep(self):
        """A sweep fails on a fault, and also when it tried no failure point at all:
        it then checked nothing."""
        return self.counts["points"] == 0 or self.failed()

    def line(self):
        return ", ".join("%d %s" % (self.counts[k], k) for k in self.KEYS)


class Scenario:
    """One operation on one drive: a saved starting point, its baseline and the
    content of the rewritten files before and after a clean run."""

    def __init__(self, tool, drive, operation):
        self.tool, self.drive, self.op = tool, drive, operation
        self.start = "start-" + operation.name
        for step in operation.setup:
            args = [a.replace("ROOT", drive.root) for a in step]
            assert tool.run(drive, args).rc == 0, "setup %s failed" % step
        if operation.elsewhere:
            drive.move_elsewhere()
        operation.prepare(drive)
        drive.save(self.start)
        self.baseline, _ = content.manifest(drive.root)
        self.old = rewritten_files(drive)
        self.points = tool.trace(drive, operation.forward(drive), password=operation.password)
        state = operation.state(tool, drive, self.baseline)
        assert state == operation.done, "%s does not complete on a clean run: %s, %s" % (
            operation.name, state, tool.outputs[-2:])
        self.new = rewritten_files(drive)
        drive.restore(self.start)

    def ours(self, point):
        """A call on the drive or the record files (not the desktop's file types)."""
        return self.drive.root in point[2] or self.drive.records_folder() in point[2]

    def tolerated(self, point, action):
        """Unprotect opens a full drive without its list of the entries it moves,
        which only serves to name what a cut-off run loses: that list's flushes (of
        its new copy, then of the folder holding it) failing for want of space are
        no failure to report."""
        container = os.path.join(self.drive.root, VAULT)
        return (self.op.name == "unprotect" and action == "error=ENOSPC" and
                any("<%s>" % path in point[2]
                    for path in (os.path.join(container, "kvltmove.tmp"), container)))

    def check_rewrites(self, figures, where):
        for name, now in rewritten_files(self.drive).items():
            if now not in (self.old[name], self.new[name]):
                figures.add("torn rewrites", "%s at %s" % (name, where))

    def converge(self, figures, where, fault_in_recovery=None):
        """Runs the operation again, or its inverse, and checks the drive."""
        tool, drive, op = self.tool, self.drive, self.op
        if fault_in_recovery:
            tool.inject(drive, op.forward(drive), *fault_in_recovery, password=op.password)
        again = tool.run(drive, op.forward(drive), password=op.password)
        if not again.done:
            back = tool.run(drive, op.inverse(drive), password=op.inverse_password)
            if not back.done:
                figures.add("not converged", "%s: %s / %s" % (
                    where, again.err.strip()[-60:], back.err.strip()[-60:]))
        state = op.state(tool, drive, self.baseline)
        if state not in (op.done, op.undone):
            figures.add("mixed", "%s: %s" % (where, state))
        lost, duplicated = content.compare(self.baseline, drive.root)
        if lost:
            figures.add("lost", "%s: %s" % (where, lost[:3]), len(lost))
        if duplicated:
            figures.add("duplicated", "%s: %s" % (where, duplicated[:3]), len(duplicated))

    def fail_at(self, point, action, persist, figures):
        tool, drive, op = self.tool, self.drive, self.op
        where = "%s %s #%d (%s)" % (op.name, point[0], point[1], point[2][:90])
        result = tool.inject(drive, op.forward(drive), (*point[:3], persist), action,
                             op.password)
        figures.add("points")
        self.check_rewrites(figures, where)
        if not result.killed:
            if result.rc == 0:
                state = op.state(tool, drive, self.baseline)
                lost, duplicated = content.compare(self.baseline, drive.root)
                swallowed_flush = (point[0] in faults.FLUSHES and self.ours(point) and
                                   not self.tolerated(point, action))
                if state != op.done or lost or duplicated or swallowed_flush:
                    figures.add("success after failure", "%s -> %s" % (where, state))
            elif result.warned:
                # Neither a success nor a failure: it took effect, and said what did not.
                figures.add("done with a warning")
                state = op.state(tool, drive, self.baseline, strict=False)
                # (From N on, the writes of the message itself fail too.)
                if state != op.done or (not persist and not result.err.strip()):
                    figures.add("warning without effect", "%s -> %s: %r" % (where, state,
                                                                           result.err[-80:]))
            # An error from N on also fails the writes of the message itself.
            elif not persist and not faults.clear_failure_text(result):
                figures.add("unclear failure texts", "%s: %r" % (where, result.err))
        self.converge(figures, where)
        drive.restore(self.start)

    def sweep(self, action, persist=False, only=None, every=1):
        figures = Figures()
        points = [p for p in self.points if only is None or p[0] in only]
        for point in points[::every]:
            self.fail_at(point, action, persist, figures)
        return figures


def clean_saved(drive):
    for path in glob.glob(drive.image + ".*") + glob.glob(drive.appdata + ".*"):
        if os.path.isdir(path):
            shutil.rmtree(path)
        else:
            os.remove(path)
