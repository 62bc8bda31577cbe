"""Reliability harness: fails the command-line tool at every disk-changing call
on real file systems and checks that nothing is lost, doubled, overwritten,
reported as done when it failed, left unflushed or leaked.

usage: reliability.py CLI [--long] [--fs ext4,exfat,ntfs] [--goals 1,2,...]
                      [--report FILE [--fuzz-report FILE]]"""
import argparse
import multiprocessing
import os
import shutil
import subprocess
import sys
import tempfile
import time

import collisions
import concurrency
import drive as drives
import durability
import faults
import hostile
import report
import secrets
import stateful
import unplug
from operations import OPERATIONS, home_operations
from sweep import Figures, Scenario

# Goal 12's budgets: (fixed seeds, fresh seeds, sequences per seed, steps per
# sequence). The fixed seeds are the ones that found faults once, in the program
# or in the model.
STATEFUL_SEEDS = [1, 2, 3, 4, 5, 6, 7, 8, 1351552371]
STATEFUL_FAST = (2, 1, 20, 25)
STATEFUL_LONG = (9, 3, 40, 40)


class Harness:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="strongroom-rel.")
        self.tool = faults.Tool(os.path.abspath(args.cli), self.work)
        self.tools = [self.tool]  # and the normal user's, once it runs
        self.drives = []
        self.failures = 0
        self.rewrites = Figures()
        self.commit = report.commit()
        self.started = time.time()
        self.parts = []  # (title, seconds, tool runs, [(text, failed, notes)])

    def part(self, title):
        """Starts a part of the report: what follows is counted under it."""
        self.parts.append([title, 0.0, 0, []])
        self.part_start = (time.time(), self.runs())

    def end_part(self):
        when, runs = self.part_start
        self.parts[-1][1] = time.time() - when
        self.parts[-1][2] = self.runs() - runs

    def runs(self):
        return sum(t.runs for t in self.tools)

    def skipped(self, what):
        """A part that cannot run here: skipped on a developer's machine, a failure
        under CI=true or when --long asked for every goal."""
        fails = os.environ.get("CI") == "true" or self.args.long
        print("SKIP %s%s" % (what, "  FAIL" if fails else ""), flush=True)
        self.failures += fails
        if self.parts:
            self.parts[-1][3].append(("skipped: " + what, fails, ()))

    def report(self, goal, text, failed, notes=()):
        print("goal %s: %s%s" % (goal, text, "  FAIL" if failed else ""), flush=True)
        for note in list(notes)[:10]:
            print("    " + note)
        self.failures += bool(failed)
        self.parts[-1][3].append(("goal %s: %s" % (goal, text), bool(failed), list(notes)))

    def drive(self, fs):
        d = drives.Drive(self.work, fs)
        try:
            d.format()
        except Exception as e:  # noqa: BLE001 - any mount failure skips that file system
            self.skipped("[%s]: cannot mount a test image here (%s)" % (fs, e))
            d.unmount()
            return None
        drives.fill(d.root)
        d.save("base")
        if self.args.long:
            drives.fill(d.root, 200)
        d.save("filled")
        self.drives.append(d)
        return d

    def scenarios(self, d, content="filled", operations=OPERATIONS, tool=None):
        for op in operations:
            d.restore(content)
            yield Scenario(tool or self.tool, d, op)

    def sweeps(self, d, goal, actions, operations=OPERATIONS, tool=None):
        total = Figures()
        for sc in self.scenarios(d, operations=operations, tool=tool):
            for label, action, persist, only in actions:
                f = sc.sweep(action, persist, only)
                self.report(goal, "[%s] %s, %s: %s" % (d.fs, sc.op.name, label, f.line()),
                            f.failed_sweep(), f.faults)
                total.merge(f)
        return total

    KILLS = [("kill before each call", "signal=SIGKILL", False, None)]

    def errors(self):
        errors = [("EIO once", "error=EIO", False, None),
                  ("EIO from N on", "error=EIO", True, None),
                  ("ENOSPC from N on", "error=ENOSPC", True, None)]
        if self.args.long:
            errors.append(("ENOSPC once", "error=ENOSPC", False, None))
        return errors

    def goal1(self, d):
        self.rewrites.merge(self.sweeps(d, 1, self.KILLS))

    def goal2(self, d):
        self.rewrites.merge(self.sweeps(d, 2, self.errors()))

    def home_sweeps(self):
        """Goals 1 and 2 for a normal user on a file system whose top only root may
        write: items in the user's home folder, whose vault is kept there."""
        try:
            d, tool, home = drives.home_drive(self.work, self.tool.cli)
        except (OSError, RuntimeError, subprocess.CalledProcessError) as e:
            self.skipped("home folder: cannot make a user's home on a test image (%s)" % e)
            return
        self.drives.append(d)
        self.tools.append(tool)
        operations = home_operations(home)
        for goal, actions in ((1, self.KILLS), (2, self.errors())):
            if goal in self.goals:
                self.sweeps(d, goal, actions, operations, tool)

    def goal11(self, d):
        f = concurrency.run(self.tool, d, self.args.long)
        self.report(11, "[%s] %d rounds of %d tools at once, %d of them killed at a call: %s"
                    % (d.fs, f.rounds, concurrency.TOOLS, f.killed, f.line()), f.failed(),
                    f.notes)

    def goal3(self, d):
        c = self.rewrites.counts
        self.report(3, "[%s] password and record files across %d failure points: "
                       "%d torn rewrites" % (d.fs, c["points"], c["torn rewrites"]),
                    c["points"] == 0 or c["torn rewrites"] > 0)
        self.rewrites = Figures()

    def goal4(self, d):
        cases, overwrites, silent, broken, notes = collisions.run(self.tool, d, "filled")
        self.report(4, "[%s] %d taken targets (with and without the no-replace flag): "
                       "%d overwrites, %d failures without a text, %d setups failed"
                    % (d.fs, cases, overwrites, silent, broken),
                    cases == 0 or overwrites or silent or broken, notes)

    def goal5(self, d):
        unflushed, audited, notes, swallowed = 0, 0, [], Figures()
        for sc in self.scenarios(d):
            audited += 1
            log = os.path.join(self.work, "audit.txt")
            sc.drive.restore(sc.start)
            self.tool.run(d, sc.op.forward(d), ["-y", "-o", log,
                                                "-e", "trace=" + ",".join(faults.MUTATING)],
                          sc.op.password)
            left = durability.unflushed_at_success(log, d.root)
            if left is None or left:
                unflushed += 1
                notes.append("%s: %s" % (sc.op.name, left))
            sc.drive.restore(sc.start)
            swallowed.merge(sc.sweep("error=EIO", False, faults.FLUSHES))
        self.report(5, "[%s] %d operations audited: %d with unflushed changes at the success "
                       "message; %d flushes failed with EIO: %d reported as success, %d as done "
                       "with a warning"
                    % (d.fs, audited, unflushed, swallowed.counts["points"],
                       swallowed.counts["success after failure"],
                       swallowed.counts["done with a warning"]),
                    audited == 0 or unflushed or swallowed.failed_sweep(),
                    notes + swallowed.faults)

    def goal6(self, d):
        f = hostile.run(self.tool, d, self.work, "filled")
        # ext4 holds links, odd names and the rest of every case.
        self.report(6, "[%s] hostile drives: %s" % (d.fs, f.line()), f.failed(d.fs == "ext4"),
                    f.notes)

    def goal12(self, d):
        """Random sequences checked against a model: a fixed list of seeds, so that
        what was found once stays covered, and fresh ones, so that each run looks
        somewhere new."""
        fixed, fresh, examples, steps = (STATEFUL_LONG if self.args.long else STATEFUL_FAST)
        seeds = STATEFUL_SEEDS[:fixed] + stateful.fresh_seeds(fresh)
        f = stateful.run(self.tool, d, self.work, "base", seeds, examples, steps)
        self.report(12, "random sequences checked against a model: " + f.line(d.fs),
                    f.violations or f.sequences == 0, f.notes)

    def goal8(self):
        try:
            f = unplug.run(self.tool, self.work, self.args.long)
        except (OSError, RuntimeError, subprocess.CalledProcessError) as e:
            self.skipped("goal 8: cannot mount an exFAT image under a traced driver (%s)" % e)
            return
        self.report(8, "[exfat] driver killed at its device writes during a protect of %d "
                       "entries: %s" % (f.entries, f.line()), f.failed_sweep(), f.notes)

    def goal9(self, d):
        """A second crash at every point of the recovery run after a first one. The
        pairs grow with the square of the points, so this runs on the base content
        even in the long mode."""
        figures, firsts = Figures(), 0
        for sc in self.scenarios(d, "base"):
            if sc.op.name not in ("protect", "unprotect", "lock", "disguise"):
                continue
            step = 1 if self.args.long else max(1, len(sc.points) // 4)
            for first in sc.points[::step]:
                firsts += 1
                d.restore(sc.start)
                self.tool.inject(d, sc.op.forward(d), first, "signal=SIGKILL", sc.op.password)
                d.save("crashed")
                for second in self.tool.trace(d, sc.op.forward(d), password=sc.op.password):
                    d.restore("crashed")
                    self.tool.inject(d, sc.op.forward(d), second, "signal=SIGKILL",
                                     sc.op.password)
                    figures.add("points")
                    sc.converge(figures, "%s %s#%d then %s#%d" % (
                        sc.op.name, first[0], first[1], second[0], second[1]))
        self.report(9, "[%s] crash in the recovery run after each of %d first crashes: %s"
                    % (d.fs, firsts, figures.line()),
                    figures.failed_sweep(), figures.faults)

    def goal10(self):
        found = secrets.leaks(self.tools, self.drives, self.work)
        self.report(10, "password searched in %d outputs and every file written: %d found"
                    % (sum(len(t.outputs) for t in self.tools), len(found)), found, found)

    def beside(self, mode):
        """Goal 12 on drives of its own, in a process of its own beside the other
        goals: its sequences need no quiet machine, so the run takes the time of the
        longer of the two. Returns the process and the end its parts come from."""
        reader, writer = multiprocessing.Pipe(duplex=False)

        def sequences():
            side = Harness(self.args)
            side.goals = {12}
            try:
                for fs in self.args.fs.split(","):
                    side.part("%s: %s, random sequences beside the rest" % (mode, fs))
                    d = side.drive(fs)
                    if d:
                        side.goal12(d)
                    side.end_part()
            finally:
                for d in side.drives:
                    d.unmount()
                shutil.rmtree(side.work, ignore_errors=True)
                writer.send((side.parts, side.failures, side.runs()))
        process = multiprocessing.Process(target=sequences)
        process.start()
        return process, reader

    def join(self, side):
        """Takes in the parts of goal 12's process once it has ended."""
        process, reader = side
        try:
            parts, failures, runs = reader.recv()
        except EOFError:
            parts, failures, runs = [["random sequences beside the rest", 0.0, 0, [(
                "goal 12: its process ended with %s" % process.exitcode, True, [])]]], 1, 0
        process.join()
        self.parts += parts
        self.failures += failures
        self.side_runs = runs

    def run(self):
        self.goals = goals = {int(g) for g in self.args.goals.split(",")}
        mode = "Long mode" if self.args.long else "Fast mode"
        side = self.beside(mode) if 12 in goals else None
        self.side_runs = 0
        try:
            for fs in self.args.fs.split(","):
                self.part("%s: %s" % (mode, fs))
                d = self.drive(fs)
                if d:
                    for g in (1, 2, 3, 4, 5, 6, 9, 11):
                        if g in goals:
                            getattr(self, "goal%d" % g)(d)
                self.end_part()
            if not self.drives:
                self.skipped("every goal: no file system could be mounted")
                return 1 if self.failures else 77
            for title, goal, step in (
                    ("%s: a normal user's home folder (ext4)" % mode, goals & {1, 2},
                     self.home_sweeps),
                    ("goal 8: a drive cut off in the middle of a protect (exFAT)", 8 in goals,
                     self.goal8),
                    ("goal 10: the password in every output and file", 10 in goals,
                     self.goal10)):
                if goal:
                    self.part(title)
                    step()
                    self.end_part()
            if side:
                self.join(side)
                side = None
        finally:
            if side:
                side[0].terminate()
            for d in self.drives:
                d.unmount()
            shutil.rmtree(self.work, ignore_errors=True)
        print("%d tool runs in %.0f s, %d goals failed" % (
            self.runs() + self.side_runs, time.time() - self.started, self.failures))
        if self.args.report:
            for fault in report.write(self.args.report, self,
                                      " ".join(["tests/reliability/run.sh"] + sys.argv[1:]),
                                      self.args.fuzz_report):
                print("FAIL: " + fault)
                self.failures += 1
            print("written: " + self.args.report)
        return 1 if self.failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--long", action="store_true")
    parser.add_argument("--fs")
    parser.add_argument("--goals", default=",".join(map(str, report.GOALS)))
    parser.add_argument("--report", help="write the figures of this run into this document")
    parser.add_argument("--fuzz-report", help="the report of `tests/fuzz/run.sh --long "
                        "--report` of the same commit, included in the document (waited "
                        "for when the fuzzers still run)")
    args = parser.parse_args()
    goals = args.goals.split(",")
    known = [str(n) for n in report.GOALS + report.ON_REQUEST]
    unknown = [g for g in goals if g not in known]
    if unknown:
        parser.error("no such goal: %s (goals: %s)" % (", ".join(unknown), ",".join(known)))
    if args.report and args.long and not args.fuzz_report:
        parser.error("a long run's report includes the fuzzers': give --fuzz-report")
    if args.fs is None:
        args.fs = "ext4,exfat,ntfs" if args.long else "ext4"
    return Harness(args).run()


if __name__ == "__main__":
    sys.exit(main())
