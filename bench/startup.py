#!/usr/bin/env python3
"""Start-up time of a GUI program, measured from outside with strace.

The program runs under strace, which records (with seccomp-bpf, so only these
calls stop the process) the program's execve and every poll/ppoll with its start
time and duration. Once the window is shown and painted, the main thread has
nothing left to do and blocks in its event loop's poll. The start-up time is
from the execve to the first poll of the main thread that blocks for longer than
THRESHOLD seconds (or is still blocked when the program is ended).

As a figure that does not depend on the machine's load, each program also runs
once under callgrind until it is ended, which counts the instructions it
executes; an idle event loop executes none, so that is the count to the idle
point.

Usage: startup.py RUNS OUT.json NAME=PROGRAM [NAME=PROGRAM ...]
Runs the programs in turn, RUNS times each, and writes every sample."""
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

THRESHOLD = 0.25   # seconds a poll must block to count as idle
LIFETIME = "1.5"   # seconds each program runs before it is ended
VALGRIND_LIFETIME = "10"  # the same under callgrind, about 50 times slower

LINE = re.compile(r"^(\d+)\s+(\d+\.\d+)\s+(.*)$")
DURATION = re.compile(r"<(\d+\.\d+)>\s*$")


def startup_seconds(trace, program):
    start = main = None
    pending = {}  # pid -> start time of an unfinished poll
    for raw in trace.splitlines():
        match = LINE.match(raw)
        if not match:
            continue
        pid, when, rest = int(match.group(1)), float(match.group(2)), match.group(3)
        if start is None:
            if rest.startswith("execve(") and f'"{program}"' in rest and "= 0" in rest:
                start, main = when, pid
            continue
        if pid != main:
            continue
        if rest.startswith(("poll(", "ppoll(")):
            if rest.endswith("<unfinished ...>"):
                pending[pid] = when
                continue
            duration = DURATION.search(rest)
            if duration and float(duration.group(1)) >= THRESHOLD:
                return when - start
        elif rest.startswith("<... poll resumed>") or rest.startswith("<... ppoll resumed>"):
            began = pending.pop(pid, when)
            duration = DURATION.search(rest)
            if not duration or float(duration.group(1)) >= THRESHOLD:
                return began - start
        elif rest.startswith("+++") and pid in pending:
            return pending[pid] - start
    if main is not None and main in pending:
        return pending[main] - start
    return None


def measure(program):
    with tempfile.NamedTemporaryFile("r", suffix=".trace") as out:
        subprocess.run(
            ["strace", "-f", "--seccomp-bpf", "-qq", "-ttt", "-T",
             "-e", "trace=execve,poll,ppoll", "-o", out.name,
             "timeout", "-s", "TERM", LIFETIME, program],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        return startup_seconds(out.read(), program)


def instructions(program):
    with tempfile.NamedTemporaryFile("r", suffix=".callgrind") as out:
        subprocess.run(
            ["timeout", "-s", "TERM", VALGRIND_LIFETIME, "valgrind", "--tool=callgrind",
             f"--callgrind-out-file={out.name}", program],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        for line in out:
            if line.startswith("summary:"):
                return int(line.split()[1])
    return None


def main():
    runs, target = int(sys.argv[1]), sys.argv[2]
    programs = dict(arg.split("=", 1) for arg in sys.argv[3:])
    samples = {name: [] for name in programs}
    for _ in range(runs):
        for name, program in programs.items():
            seconds = measure(os.path.abspath(program))
            if seconds is None:
                sys.exit(f"startup.py: no idle poll found for {program}")
            samples[name].append(seconds)
    with open(target, "w") as out:
        json.dump({name: {"samples": values, "median": statistics.median(values),
                          "instructions": instructions(os.path.abspath(programs[name]))}
                   for name, values in samples.items()}, out, indent=1)


if __name__ == "__main__":
    main()
