"""A drive cut off in the middle of a protect: the exFAT driver is killed at each
of its device writes while the tool protects a root of a few hundred entries. The
image then gets a disk check and a fresh mount, and an unprotect runs. Every entry
must be back, or named by the unprotect as missing; none may come back changed."""
import os
import subprocess
import time

import content
import drive as drives
import faults

# Folders and files put on the root besides the test content.
FILL = 200


class Figures:
    KEYS = ["points", "with entries missing", "entries missing", "missing and not named",
            "changed", "success with entries missing"]
    FAULTS = KEYS[3:]

    def __init__(self):
        self.counts = {k: 0 for k in self.KEYS}
        self.notes = []
        self.entries = 0  # on the root when the protect starts

    def add(self, key, note=None, n=1):
        self.counts[key] += n
        if note and len(self.notes) < 10:
            self.notes.append("%s: %s" % (key, note))

    def failed(self):
        return any(self.counts[k] for k in self.FAULTS)

    def failed_sweep(self):
        """Also a failure: no write was cut, so nothing was checked."""
        return self.counts["points"] == 0 or self.failed()

    def line(self):
        return ", ".join("%d %s" % (self.counts[k], k) for k in self.KEYS)


def mount_traced(d, log, kill_at=None):
    """Mounts `d` with its driver under strace, which counts the driver's device
    writes and, with `kill_at`, kills it at that write."""
    d.loop = subprocess.run(["losetup", "-f", "--show", d.image], check=True,
                            capture_output=True, text=True).stdout.strip()
    cmd = [faults.STRACE, "-f", "-qq", "-o", log, "-e", "trace=pwrite64"]
    if kill_at:
        cmd += ["-e", "inject=pwrite64:signal=SIGKILL:when=%d" % kill_at]
    driver = subprocess.Popen(cmd + ["mount.exfat-fuse", d.loop, d.root],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while not os.path.ismount(d.root):
        if driver.poll() is not None or time.time() > deadline:
            raise RuntimeError("the traced driver did not mount")
        time.sleep(0.05)
    return driver


def device_writes(log):
    with open(log, errors="replace") as f:
        return sum(1 for line in f if "pwrite64(" in line)


def unplug(d, driver):
    """Takes the mount away whether its driver still runs or not."""
    drives.sh("umount", "-l", d.root, check=False)
    driver.wait(timeout=60)
    drives.sh("losetup", "-d", d.loop, check=False)
    d.loop = None


def tops(manifest):
    return {p.split("/")[0] for p in manifest if not p.startswith(".")}


def check(tool, d, baseline, figures, where):
    result = tool.run(d, ["unprotect", d.root])
    after, _ = content.manifest(d.root)
    missing = sorted(n for n in tops(baseline) if not os.path.lexists(os.path.join(d.root, n)))
    if missing:
        figures.add("with entries missing")
        figures.add("entries missing", n=len(missing))
        if result.done:
            figures.add("success with entries missing", where)
    for name in missing:
        if '"%s"' % name not in result.err:
            figures.add("missing and not named", "%s: %s (%s)" % (where, name,
                                                                  result.err.strip()[-80:]))
    changed = [p for p, h in baseline.items()
               if p.split("/")[0] not in missing and after.get(p) != h]
    if changed:
        figures.add("changed", "%s: %s" % (where, changed[:3]), len(changed))


def run(tool, work, long):
    d = drives.Drive(work, "exfat", size_mb=64, name="unplugged")
    figures = Figures()
    try:
        d.format()
        drives.fill(d.root, FILL)
        baseline, _ = content.manifest(d.root)
        figures.entries = len(tops(baseline))
        d.save("unplug")
        log = os.path.join(work, "driver-writes.txt")
        d.unmount()
        driver = mount_traced(d, log)
        first = device_writes(log) + 1
        assert tool.run(d, ["protect", d.root]).rc == 0, "a clean protect failed"
        last = device_writes(log)
        unplug(d, driver)
        points = list(range(first, last + 1))
        if not long:
            points = points[::max(1, len(points) // 12)]
        for n in points:
            d.restore("unplug")
            d.unmount()
            driver = mount_traced(d, log, kill_at=n)
            tool.run(d, ["protect", d.root])
            unplug(d, driver)
            drives.sh("fsck.exfat", "-y", d.image, check=False)
            d.mount()
            figures.add("points")
            check(tool, d, baseline, figures, "write %d of %d" % (n, last))
    finally:
        d.unmount()
    return figures
