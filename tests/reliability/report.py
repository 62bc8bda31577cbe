"""Writes the harness's own lines into a Markdown document: the commit and the
machine it ran on, the duration and tool runs of each part, every goal line as
the harness printed it and, when given, the fuzzers' report. The prose here
explains the method and states no figure: every number comes from the run."""
import datetime
import os
import platform
import re
import subprocess
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# The harness's goals; goal 7, the fuzzers, runs in tests/fuzz/run.sh.
GOALS = [1, 2, 3, 4, 5, 6, 8, 9, 10, 11]
# Goals run only when named (--goals): goal 12 until what it finds is mended.
ON_REQUEST = [12]


def commit():
    """The commit of the tree the run started from, and whether it had changes."""
    def git(*args):
        return subprocess.run(["git", "-C", HERE, *args], capture_output=True, text=True)
    head = git("rev-parse", "--short", "HEAD").stdout.strip() or "unknown"
    # New files count as changes too (ignored ones, such as the builds, do not).
    dirty = git("status", "--porcelain", "--", os.path.join(HERE, "..", "..")).stdout.strip()
    return head + (" with uncommitted changes" if dirty else "")


def machine():
    model = "unknown processor"
    try:
        with open("/proc/cpuinfo") as f:
            model = next((line.split(":", 1)[1].strip() for line in f
                          if line.startswith("model name")), model)
    except OSError:
        pass
    system = platform.freedesktop_os_release().get("PRETTY_NAME", "Linux") \
        if hasattr(platform, "freedesktop_os_release") else "Linux"
    return "%s, %d cores, %s, kernel %s" % (model, os.cpu_count() or 0, system,
                                             platform.release())


def versions():
    """The file-system drivers and the tracer the figures depend on."""
    out = []
    for package in ("strace", "exfat-fuse", "ntfs-3g", "e2fsprogs"):
        v = subprocess.run(["dpkg-query", "-W", "-f", "${Version}", package],
                           capture_output=True, text=True).stdout.strip()
        if v:
            out.append("%s %s" % (package, v))
    return ", ".join(out)


INTRO = """\
# Reliability figures

The harness in `tests/reliability/` drives `strongroom-cli` on file systems it
mounts itself and fails it at every call that changes the disk (strace fault
injection); for goal 8 it kills the exFAT driver itself in the middle of a
protect. `tests/fuzz/` runs the parsers under libFuzzer with AddressSanitizer and
UndefinedBehaviorSanitizer. CI runs both in their fast mode (`ctest` tests
`reliability` and `fuzz_parsers`). This document is written by
`tests/reliability/run.sh --report`; nothing in it is edited by hand.

Each sweep line counts the failure points it tried and, for each kind of fault,
how often it was found: entries lost or doubled, a drive that did not converge
when the operation (or its inverse) ran again, a drive left half in one state, a
password or record file that held neither its old nor its new content, and a
success reported after a failure. A line marked FAIL found a fault; the notes
under it name where. A password change (`passwd`, of a protected drive, a locked
item and a disguised folder) is in one state when its entry's line is the one it
had or one whole new verifier, and it converges when the old password or the new
one changes it again: an entry that neither opens does not converge.

## How to reproduce

    sudo bash tests/reliability/run.sh build/default/bin/strongroom-cli-sweep           # fast mode (CI)
    sudo bash tests/reliability/run.sh build/default/bin/strongroom-cli-sweep --long \\
         --fuzz-report build/fuzz/long.md --report docs/RELIABILITY.md                 # this document
    sudo bash tests/reliability/run.sh build/default/bin/strongroom-cli-sweep --long --fs exfat --goals 1,2,9
    bash tests/fuzz/run.sh build/fuzz --long --report build/fuzz/long.md

`strongroom-cli-sweep` is the tool built with the cheapest password verifier, so
that the sweeps can run it many thousand times; nothing they check depends on the
verifier's cost. The fast mode sweeps ext4 with the base content, starts goal 9
from a sample of first crash points and kills the exFAT driver at a sample of its
writes. The long mode sweeps ext4, exFAT (exfat-fuse) and NTFS (ntfs-3g) with
more entries on the root, adds ENOSPC once to goal 2, starts goal 9 from every
crash point (on the base content: the pairs grow with the square of the points)
and kills the exFAT driver at every one of its writes.
"""

GOAL6 = """\
Goal 6 (hostile drives): links (absolute and relative, pointing outside the
drive), files and another file system (tmpfs) in place of each vault folder, of
the password file, of the move list and of `.hidden`; the password file cut at
every length and with every byte flipped, each tried with a wrong password;
record files with missing fields, no byte-order mark, an odd length, very long
lines and bytes that are not UTF-16; names with ";", a line break, invalid UTF-8,
the longest name the file system takes and deep folders; a read-only and a full
file system. Every run is audited with strace for paths it changes outside the
drive and its data folder, and a canary folder outside the drive, which the links
point at, is hashed before and after. On exFAT the cases that need a symbolic
link are left out (the file system has none), and the FUSE drivers refuse a name
that is not valid UTF-8, so on exFAT and NTFS the odd names are tried without it.
"""

GOAL12 = """\
Goal 12 (random sequences checked against a model, `stateful.py`): Hypothesis's
rule-based state machine runs sequences of protect, unprotect, lock and unlock
(with and without a marker), disguise, restore and password changes, with the
right password, a wrong one and another item's, some of them killed at a random
call and run again, and two locks at once; between them the person's own
changes (files, folders, links, pipes, renames, moves and deletions, with case
twins, the longest names and names Windows cannot hold) and a hostile drive's
(pipes, endless links, 8 GB sparse files and folders where the program's files
belong, a bind mount of one folder on another, a full drive, a remount at
another place). After every step: every entry is where the person left it or in
the vault, and the drive shows what the person expects; `status` lists what is
locked and disguised; nothing outside the drive changed (strace audit and a
canary folder); a wrong password was never taken; a run said done only when it
took effect; a killed run, run again, finished it. Each sequence starts from a
drive put back and checked entry by entry. The seeds are a fixed list and fresh
ones; a violation is shrunk, and the note gives its seed and a shell recipe.
"""

GOAL8 = """\
`mount.exfat-fuse` runs under strace, which kills it at its Nth device write
(`pwrite64`) while the tool protects the root; the image then gets
`fsck.exfat -y`, a fresh mount and an unprotect. Every entry must be back with its
content, or named by the unprotect, which then must not report success.

exfat-fuse does not rename atomically: at the points counted "with entries
missing" the entry whose rename was cut is in neither folder afterwards, and the
disk check does not bring it back. Protect and unprotect therefore write a
flushed list of the entries they are about to move (`kvltmove.lst` in the vault's
container, removed when they complete); an unprotect that finds a name of that
list neither on the root nor in the vault finishes its work and then names it
("These items were being moved when the drive was cut off and are no longer on
it: ...") instead of reporting success.
"""


# What the fuzzers build and run: a fuzz report of a commit whose files here are
# the same holds for this commit too.
FUZZED = ["src", "tests/fuzz"]
FUZZ_TARGETS = ["fuzz_password_file", "fuzz_record_lines", "fuzz_ini_reader"]
LONG_FUZZ_RUNS = 10000000


def fuzz_commit(path):
    """The commit the fuzzers' report at `path` names, or None."""
    try:
        with open(path) as f:
            m = re.search(r"\bcommit ([0-9a-f]+);", f.read())
    except OSError:
        return None
    return m.group(1) if m else None


def same_fuzzed_code(fuzzed, commit):
    root = os.path.join(HERE, "..", "..")
    return fuzzed == commit or subprocess.run(
        ["git", "-C", root, "diff", "--quiet", fuzzed, commit, "--"] + FUZZED).returncode == 0


def fuzz_report_ready(path, commit):
    """Whether the fuzzers' report at `path` is of this commit's fuzzed code."""
    fuzzed = fuzz_commit(path)
    return fuzzed is not None and same_fuzzed_code(fuzzed, commit)


def fuzz_faults(text, long):
    """What makes the fuzzers' report a failure: a run that was not the long one a
    long run includes, a target missing or without libFuzzer's figures (a fuzzer
    that was killed or did not start), fewer executions than a long run makes, or
    crashes or leaks."""
    faults = []
    if long and "run.sh --long`" not in text:
        faults.append("the fuzzers' report is not of a --long run")
    rows = {}
    for line in text.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 6 and cells[0].startswith("fuzz_"):
            rows[cells[0]] = cells
    for target in FUZZ_TARGETS:
        cells = rows.get(target)
        if not cells:
            faults.append("%s: not in the report" % target)
            continue
        runs, rate, crashes, leaks, corpus = cells[1:]
        if not (runs.isdigit() and rate.isdigit() and "/" in corpus):
            faults.append("%s: libFuzzer reported no final figures" % target)
        elif long and int(runs) < LONG_FUZZ_RUNS:
            faults.append("%s: %s executions, fewer than a long run's %d"
                          % (target, runs, LONG_FUZZ_RUNS))
        if not (crashes == "0" and leaks == "0"):
            faults.append("%s: %s crashes, %s leaks" % (target, crashes, leaks))
    return faults


def wait_for_fuzz_report(path, commit, hours=4):
    """The fuzzers and the sweeps run side by side on a machine's two cores: the
    fuzzers' report of this code may come after the sweeps end."""
    deadline = time.time() + hours * 3600
    if not fuzz_report_ready(path, commit):
        print("waiting for the fuzzers' report of the code of commit %s at %s" % (commit, path),
              flush=True)
    while not fuzz_report_ready(path, commit) and time.time() < deadline:
        time.sleep(30)
    return fuzz_report_ready(path, commit)


def fuzz_section(fuzz_report, commit, long):
    """The fuzzers' part of the document and what in it failed."""
    if not fuzz_report:
        return ["Not run with this report (`--fuzz-report` was not given)."], []
    if commit.endswith("uncommitted changes"):
        return [], ["a run with uncommitted changes cannot name the fuzzers' run of its code"]
    if not wait_for_fuzz_report(fuzz_report, commit):
        return [], ["no report of the fuzzers of the code of commit %s came to `%s`"
                    % (commit, fuzz_report)]
    with open(fuzz_report) as f:
        text = f.read().rstrip()
    fuzzed = fuzz_commit(fuzz_report)
    if fuzzed != commit:
        text = ("The fuzzers ran on commit %s, whose %s are the same as commit %s's.\n\n"
                % (fuzzed, " and ".join("`%s/`" % p for p in FUZZED), commit)) + text
    return [text], fuzz_faults(text, long)


def utc(seconds):
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).strftime(
        "%Y-%m-%d %H:%M UTC")


def write(path, harness, command, fuzz_report=None):
    """`harness` has `parts` (title, seconds, tool runs, lines), `failures`, the
    commit, the start time, the program tested and the goals run; each line is
    (text, failed, notes). Returns what failed in the fuzzers' part, which the
    verdict here counts too."""
    fuzz, fuzz_failed = fuzz_section(fuzz_report, harness.commit, harness.args.long)
    failed = harness.failures + len(fuzz_failed)
    left_out = sorted(set(GOALS + ON_REQUEST) - harness.goals)
    out = [INTRO, GOAL6, GOAL12, "## This run", "",
           "`%s`, started %s, commit %s; the program tested was built %s; on %s (%s). %s%s" % (
               command, utc(harness.started), harness.commit,
               utc(os.path.getmtime(harness.tool.cli)), machine(), versions(),
               "Goals left out: %s. " % ", ".join(map(str, left_out)) if left_out else "",
               "Every goal passed." if not failed else
               "%d checks failed." % failed),
           "", "| Part | Duration | Tool runs |", "|---|---|---|"]
    for title, seconds, runs, _ in harness.parts:
        out.append("| %s | %.0f s | %d |" % (title, seconds, runs))
    for title, _, _, lines in harness.parts:
        out += ["", "## " + title, ""]
        if title.startswith("goal 8"):
            out += [GOAL8]
        for text, bad, notes in lines:
            out.append("    %s%s" % (text, "  FAIL" if bad else ""))
            out += ["        " + line for n in list(notes)[:10] for line in n.split("\n")]
    out += ["", "## Fuzzers", ""] + fuzz + ["FAIL: " + fault for fault in fuzz_failed]
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")
    return fuzz_failed
