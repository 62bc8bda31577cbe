"""Targets already taken: every move must go to a free name or fail, never
replace what is there; also with the no-replace rename refused (EINVAL), so the
fallback path runs as it does on FUSE drivers."""
import os

import content
from drive import LOCAL
from operations import DISGUISE, ITEM, LOCK, PROTECT, RESTORE, UNLOCK, UNPROTECT

SQUATTER = b"squatter - must survive"


def squat(drive, rel, kind):
    path = os.path.join(drive.root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if kind == "file":
        with open(path, "wb") as f:
            f.write(SQUATTER)
    else:
        os.makedirs(path)


def missing_files(baseline, root):
    """Files of the baseline whose content is nowhere on the drive any more; a
    move to a free name keeps them."""
    after, _ = content.manifest(root)
    left = sorted(d for d in after.values() if d.startswith("f "))
    missing = []
    for path, d in baseline.items():
        if d.startswith("f "):
            if d in left:
                left.remove(d)
            else:
                missing.append(path)
    return missing


# (name, steps before, the target to take, the step that must not replace it)
CASES = [
    ("lock onto a taken vault name", [], LOCAL + "/" + ITEM, LOCK),
    ("unlock onto a taken name", [LOCK], ITEM, UNLOCK),
    ("unprotect onto a taken name", [PROTECT], "notes.txt", UNPROTECT),
    ("unprotect onto a taken folder name", [PROTECT], "docs", UNPROTECT),
    ("disguise onto a taken name", [], ITEM + ".{2227A280-3AEA-1069-A2DE-08002B30309D}",
     DISGUISE),
    ("restore onto a taken name", [DISGUISE], ITEM, RESTORE),
]


def run(tool, drive, start):
    """Returns (cases, overwrites, silent failures, setups that failed, notes); a
    case whose setup failed is not checked, since it proves nothing."""
    cases = overwrites = silent = broken = 0
    notes = []
    for refuse_flag in (False, True):
        for name, steps, target, step in CASES:
            for kind in ("file", "folder"):
                drive.restore(start)
                where = "%s (%s%s)" % (name, kind, ", EINVAL" if refuse_flag else "")
                failed = [s for s in steps
                          if tool.run(drive, [a.replace("ROOT", drive.root) for a in s]).rc != 0]
                if failed:
                    broken += 1
                    notes.append("%s: the setup step %s failed" % (where, failed[0]))
                    continue
                baseline, _ = content.manifest(drive.root)
                squat(drive, target, kind)
                args = [a.replace("ROOT", drive.root) for a in step]
                strace = ["-o", "/dev/null", "-e", "trace=renameat2",
                          "-e", "inject=renameat2:error=EINVAL"] if refuse_flag else ()
                result = tool.run(drive, args, strace)
                cases += 1
                squatter = os.path.join(drive.root, target)
                intact = os.path.isdir(squatter) if kind == "folder" else \
                    os.path.isfile(squatter) and open(squatter, "rb").read() == SQUATTER
                lost = missing_files(baseline, drive.root)
                if not intact or lost:
                    overwrites += 1
                    notes.append("%s: squatter intact %s, lost %s" % (where, intact, lost))
                elif result.rc != 0 and not result.err.strip():
                    silent += 1
                    notes.append("%s: failed without a text" % where)
    return cases, overwrites, silent, broken, notes
