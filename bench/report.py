#!/usr/bin/env python3
"""Turns bench/run's measurements into a table on standard output and
PERFORMANCE.md with its plots in OUT (plots in OUT/performance/).

Usage: report.py RESULTS OUT WORK LOAD_START LOAD_END BIG_LABEL MEMORY_COUNT
                 FILLED DATA_COUNT COUNTS"""
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def hyperfine(path):
    with open(path) as f:
        return {r["command"]: r for r in json.load(f)["results"]}


def pooled(paths):
    """The runs of the same commands from several hyperfine files, as one result."""
    runs = {}
    for path in paths:
        for command, result in hyperfine(path).items():
            runs.setdefault(command, []).append(result)
    merged = {}
    for command, results in runs.items():
        times = [t for r in results for t in r["times"]]
        count = len(times)
        merged[command] = {
            "times": times, "median": statistics.median(times), "stddev": statistics.stdev(times),
            "user": sum(r["user"] * len(r["times"]) for r in results) / count,
            "system": sum(r["system"] * len(r["times"]) for r in results) / count}
    return merged


def ms(seconds):
    return f"{seconds * 1000:.1f} ms" if seconds < 10 else f"{seconds:.2f} s"


def spread(result):
    return f"{ms(result['median'])} (±{ms(result['stddev'])}, {len(result['times'])} runs)"


def times(ratio):
    return f"{ratio:.2f}x" if ratio < 10 else f"{ratio:.0f}x"


def command_output(*args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def machine(work, load_start, load_end):
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), platform.processor())
    memory = next(int(line.split()[1]) for line in open("/proc/meminfo")
                  if line.startswith("MemTotal"))
    device = command_output("df", "--output=source", work).splitlines()[-1]
    fstype = command_output("findmnt", "-no", "FSTYPE", "-T", work)
    name = os.path.basename(device)
    rotational = command_output("cat", f"/sys/block/{name}/queue/rotational")
    kind = {"0": "reported as solid-state", "1": "reported as rotating"}.get(rotational,
                                                                            "of unknown kind")
    os_name = next((line.split("=", 1)[1].strip().strip('"') for line in open("/etc/os-release")
                    if line.startswith("PRETTY_NAME=")), "Linux")
    commit = command_output("git", "-C", HERE, "rev-parse", "--short", "HEAD")
    return [
        f"- Date: {datetime.datetime.now().strftime('%Y-%m-%d %H:%M')}, commit {commit}",
        f"- CPU: {cpu}, {os.cpu_count()} cores; memory {memory / 1048576:.1f} GiB",
        f"- System: {os_name}, kernel {platform.release()}",
        f"- Disk: {device} ({kind} by the kernel; a virtual disk here), file system {fstype}",
        f"- Load average (1, 5, 15 min) at the start: {load_start}; at the end: {load_end}",
        f"- Tools: {command_output('hyperfine', '--version')}, "
        f"gocryptfs {command_output('gocryptfs', '-version').split(';')[0].split()[-1]}, "
        f"Qt {command_output('qtpaths6', '--qt-version') or '6'}",
    ]


def plot(out, entries, data, counts, big_bytes):
    folder = os.path.join(out, "performance")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "entries.dat"), "w") as f:
        f.write("# entries strongroom_ms floor_ms\n")
        for n in counts:
            f.write(f"{n} {entries[n]['strongroom']['median'] * 1000} "
                    f"{entries[n]['floor']['median'] * 1000}\n")
    with open(os.path.join(folder, "datasize.dat"), "w") as f:
        f.write("# bytes strongroom_ms floor_ms gocryptfs_ms cp_ms\n")
        for size, nbytes in (("small", 1 << 20), ("big", big_bytes)):
            r = data[size]
            f.write(f"{nbytes} " + " ".join(str(r[c]["median"] * 1000) for c in
                                           ("strongroom", "floor", "gocryptfs", "cp -a")) + "\n")
    subprocess.run(["gnuplot", "-e", f"folder='{folder}'", os.path.join(HERE, "plots.gp")],
                   check=True)
    for name in ("entries.dat", "datasize.dat"):
        os.remove(os.path.join(folder, name))


def main():
    (results, out, work, load_start, load_end, big_label, memory_count, filled,
     data_count) = sys.argv[1:10]
    counts = [int(n) for n in sys.argv[10].split()]
    memory_count, filled, data_count = int(memory_count), int(filled), int(data_count)
    big_bytes = (1 << 30) if big_label == "1 GiB" else int(big_label.split()[0]) << 20
    entries = {n: hyperfine(os.path.join(results, f"entries-{n}.json")) for n in counts}
    sizes = pooled([os.path.join(results, f"data-{r}.json") for r in range(1, 5)])
    peer = {s: hyperfine(os.path.join(results, f"peer-{s}.json")) for s in ("small", "big")}
    # Per size: Strongroom and the floor from their shared run, the peers from theirs.
    data = {s: {"strongroom": sizes[f"strongroom {s}"], "floor": sizes[f"floor {s}"],
                "gocryptfs": peer[s]["gocryptfs"], "cp -a": peer[s]["cp -a"]}
            for s in ("small", "big")}
    lock = {**hyperfine(os.path.join(results, "lock-empty.json")),
            **hyperfine(os.path.join(results, "lock-full.json"))}
    with open(os.path.join(results, "startup.json")) as f:
        startup = json.load(f)
    memory = dict(line.split() for line in open(os.path.join(results, "memory.txt")))
    with open(os.path.join(results, "verifier.txt")) as f:
        check_seconds, check_runs = f.read().split()
    check, check_runs = float(check_seconds), int(check_runs)

    top = counts[-1]
    ratio_entries = entries[top]["strongroom"]["median"] / entries[top]["floor"]["median"]
    # The same cycle less its two password checks (one on protect, one on unprotect).
    ratio_no_checks = ((entries[top]["strongroom"]["median"] - 2 * check) /
                       entries[top]["floor"]["median"])
    ratio_bytes = data["big"]["strongroom"]["median"] / data["small"]["strongroom"]["median"]
    ratio_peer = peer["big"]["gocryptfs"]["median"] / peer["big"]["strongroom"]["median"]
    ratio_start = startup["Strongroom"]["median"] / startup["minimal Qt"]["median"]
    lock_ratio = lock[f"{filled} entries"]["median"] / lock["no entries"]["median"]

    def verdict(ok):
        return "met" if ok else "**missed**"

    goals = [
        ("Protect and unprotect of {:,} entries within 1.5x of the rename floor".format(top),
         f"{ratio_entries:.2f}x", verdict(ratio_entries <= 1.5)),
        ("The same, less the two password checks (each {})".format(ms(check)),
         f"{ratio_no_checks:.2f}x", verdict(ratio_no_checks <= 1.5)),
        (f"{big_label} within 10% of 1 MiB", f"{ratio_bytes:.2f}x", verdict(ratio_bytes <= 1.10)),
        (f"At least 100x faster than gocryptfs on {big_label}", f"{ratio_peer:.0f}x",
         verdict(ratio_peer >= 100)),
        ("Start-up within 1.3x of the minimal Qt program", f"{ratio_start:.2f}x",
         verdict(ratio_start <= 1.3)),
    ]

    rows = [("1. one password check (Argon2id, 64 MiB, 3 passes)",
             f"{ms(check)} (median of {check_runs} runs)", "", "")]
    for n in counts:
        s, fl = entries[n]["strongroom"], entries[n]["floor"]
        rows.append((f"1. protect + unprotect, {n:,} entries", spread(s),
                     f"rename floor {spread(fl)}", f"{s['median'] / fl['median']:.2f}x"))
    for size, label in (("small", "1 MiB"), ("big", big_label)):
        s, fl = data[size]["strongroom"], data[size]["floor"]
        rows.append((f"2. protect + unprotect, {data_count:,} entries, {label}", spread(s),
                     f"rename floor {spread(fl)}", f"{s['median'] / fl['median']:.2f}x"))
    cpu = {size: sizes[f"strongroom {size}"]["user"] + sizes[f"strongroom {size}"]["system"]
           for size in ("small", "big")}
    rows.append((f"2. CPU time (user + system) of that cycle, {big_label}", ms(cpu["big"]),
                 f"1 MiB {ms(cpu['small'])}", f"{cpu['big'] / cpu['small']:.2f}x"))
    for size, label in (("small", "1 MiB"), ("big", big_label)):
        s = peer[size]["strongroom"]
        for name in ("gocryptfs", "cp -a"):
            p = peer[size][name]
            rows.append((f"3. {name}, {label}", spread(p), f"Strongroom {ms(s['median'])}",
                         times(p['median'] / s['median'])))
    rows.append((f"4. lock + unlock one item, {filled:,} entries",
                 spread(lock[f"{filled} entries"]),
                 f"empty files {spread(lock['no entries'])}", f"{lock_ratio:.2f}x"))
    st, mq = startup["Strongroom"], startup["minimal Qt"]
    rows.append(("5. start-up to the panel shown", f"{ms(st['median'])} ({len(st['samples'])} runs)",
                 f"minimal Qt {ms(mq['median'])}", f"{ratio_start:.2f}x"))
    if st["instructions"] and mq["instructions"]:
        rows.append(("5. instructions to the panel shown (callgrind)",
                     f"{st['instructions'] / 1e6:.1f} M", f"minimal Qt {mq['instructions'] / 1e6:.1f} M",
                     f"{st['instructions'] / mq['instructions']:.2f}x"))
    mib = {k: int(v) / 1024 for k, v in memory.items()}
    rows.append((f"6. peak memory, CLI protect of {memory_count:,} entries",
                 f"{mib['cli-protect']:.1f} MiB", f"rename floor {mib['floor']:.1f} MiB",
                 f"{mib['cli-protect'] / mib['floor']:.1f}x"))
    rows.append(("6. peak memory, idle GUI", f"{mib['gui-idle']:.1f} MiB",
                 f"minimal Qt {mib['minimal-qt-idle']:.1f} MiB",
                 f"{mib['gui-idle'] / mib['minimal-qt-idle']:.2f}x"))

    header = ("Scenario", "Strongroom or measured", "Reference", "Ratio")
    print("\n".join(" | ".join(row) for row in [header] + rows))
    print()
    for goal in goals:
        print(f"{goal[0]}: {goal[1]} ({goal[2]})")

    plot(out, entries, data, counts, big_bytes)
    with open(os.path.join(HERE, "method.md")) as f:
        method = f.read().strip()
    with open(os.path.join(HERE, "analysis.md")) as f:
        analysis = f.read().strip()
    table = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    table += ["| " + " | ".join(row) + " |" for row in rows]
    goal_table = ["| Goal | Measured | Verdict |", "|---|---|---|"]
    goal_table += [f"| {g} | {m} | {v} |" for g, m, v in goals]
    doc = [
        "# Performance",
        "",
        "Written by `sudo bench/run` (see [Method](#method)); every figure below comes from "
        "one run of it on the machine described here. Times are medians; ± is the standard "
        "deviation.",
        "",
        "## Goals",
        "",
        *goal_table,
        "",
        "## Figures",
        "",
        *table,
        "",
        "Ratio is the figure over its reference; for gocryptfs and `cp -a` it is how many "
        "times Strongroom's time they take.",
        "",
        "![Time against entry count](performance/entries.png)",
        "![Time against data size](performance/datasize.png)",
        "",
        "## Machine",
        "",
        *machine(work, load_start, load_end),
        "",
        method,
        "",
        analysis,
        "",
    ]
    with open(os.path.join(out, "PERFORMANCE.md"), "w") as f:
        f.write("\n".join(doc))


if __name__ == "__main__":
    main()
