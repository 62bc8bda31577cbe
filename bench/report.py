#!/usr/bin/env python3
"""Turns bench/run's measurements into a table on standard output and
PERFORMANCE.md with its plots in OUT (plots in OUT/performance/).

Usage: report.py RESULTS OUT WORK LOAD_START LOAD_END BIG_LABEL FILLED DATA_COUNT
                 COUNTS PROGRAM_FOLDER"""
import datetime
import json
import os
import platform
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The USB 2.0 stick of the model: sustained writes and the time one flush request takes.
STICK_BYTES_PER_SECOND = 8e6
STICK_SECONDS_PER_FLUSH = 0.020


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
    commit = os.environ.get("STRONGROOM_BENCH_COMMIT") or "unknown"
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
    """entries.png (time against entry count, up to the scale) and datasize.png."""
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


def program_folder(path):
    """Size, file count, largest file and the ELF files that still carry debug
    information, of the program folder a protect copies onto a drive."""
    files = [os.path.join(d, f) for d, _, names in os.walk(path) for f in names]
    sizes = {f: os.path.getsize(f) for f in files}
    largest = max(sizes, key=sizes.get)
    unstripped = []
    for f in files:
        with open(f, "rb") as handle:
            magic = handle.read(4)
        if magic == b"\x7fELF" or f.endswith(".exe"):
            sections = command_output("objdump", "-h", f)
            if ".debug_info" in sections or ".debug_line" in sections:
                unstripped.append(os.path.relpath(f, path))
    return {"bytes": sum(sizes.values()), "files": len(files),
            "largest": os.path.relpath(largest, path), "largest_bytes": sizes[largest],
            "unstripped": unstripped}


def megabytes(n):
    return f"{n / 1e6:.1f} MB" if n >= 1e6 else f"{n / 1e3:.1f} kB"


def stick_seconds(row):
    return (row["device_bytes"] / STICK_BYTES_PER_SECOND +
            row["device_flushes"] * STICK_SECONDS_PER_FLUSH)


def fill(template, values):
    """Replaces every {{name}} in the hand-written prose with the run's figure."""
    def value(match):
        if match.group(1) not in values:
            sys.exit(f"report.py: the prose names {match.group(1)}, which the run has not")
        return str(values[match.group(1)])
    return re.sub(r"\{\{(\w+)\}\}", value, template)


def main():
    (results, out, work, load_start, load_end, big_label, filled, data_count, counts,
     folder_path) = sys.argv[1:11]
    counts = [int(n) for n in counts.split()]
    filled, data_count = int(filled), int(data_count)
    big_bytes = (1 << 30) if big_label == "1 GiB" else int(big_label.split()[0]) << 20
    entries = {n: hyperfine(os.path.join(results, f"entries-{n}.json")) for n in counts}
    sizes = pooled([os.path.join(results, f"data-{r}.json") for r in range(1, 5)])
    peer = {s: hyperfine(os.path.join(results, f"peer-{s}.json")) for s in ("small", "big")}
    # Per size: Strongroom and the floor from their shared run, the peers from theirs.
    data = {s: {"strongroom": sizes[f"strongroom {s}"], "floor": sizes[f"floor {s}"],
                "gocryptfs": peer[s]["gocryptfs"], "cp -a": peer[s]["cp -a"]}
            for s in ("small", "big")}
    lock = hyperfine(os.path.join(results, "lock.json"))
    with open(os.path.join(results, "startup.json")) as f:
        startup = json.load(f)
    memory = {k: int(v) / 1024 for k, v in
              (line.split() for line in open(os.path.join(results, "memory.txt")))}
    with open(os.path.join(results, "verifier.txt")) as f:
        check_seconds, check_runs = f.read().split()
    check, check_runs = float(check_seconds), int(check_runs)
    stick = {}
    for fs in ("ext4", "exfat"):
        with open(os.path.join(results, f"stick-{fs}.json")) as f:
            stick[fs] = json.load(f)
    folder = program_folder(folder_path)

    top, scale, smallest = counts[-2] if len(counts) > 2 else counts[-1], counts[-1], counts[0]
    ratio_entries = entries[top]["strongroom"]["median"] / entries[top]["floor"]["median"]
    # The same cycle less its two password checks (one on protect, one on unprotect).
    ratio_no_checks = ((entries[top]["strongroom"]["median"] - 2 * check) /
                       entries[top]["floor"]["median"])
    ratio_bytes = data["big"]["strongroom"]["median"] / data["small"]["strongroom"]["median"]
    ratio_peer = peer["big"]["gocryptfs"]["median"] / peer["big"]["strongroom"]["median"]
    instructions = {name: startup[name]["instructions"] for name in startup}
    ratio_widgets = instructions["Strongroom"] / instructions["same widgets"]
    lock_ratio = lock[f"{filled} entries"]["median"] / lock["no entries"]["median"]
    # Cost per entry between the two largest counts against the two below them: a
    # cycle whose cost grows linearly has the same cost per entry in both ranges.
    def per_entry(low, high):
        return ((entries[high]["strongroom"]["median"] - entries[low]["strongroom"]["median"]) /
                (high - low))
    slope_low, slope_high = per_entry(counts[-3], counts[-2]), per_entry(counts[-2], scale)
    slope_ratio = slope_high / slope_low
    memory_ratio = memory[f"cli-protect-{scale}"] / memory[f"cli-protect-{smallest}"]

    def row(fs, name, n=None):
        return next(r for r in stick[fs] if r["name"] == name and (n is None or r["entries"] == n))
    stick_n = stick["ext4"][0]["entries"]
    stick_big = max(r["entries"] for r in stick["ext4"])
    first = {fs: row(fs, "first protect") for fs in stick}
    again = {fs: row(fs, "protect again", stick_n) for fs in stick}
    again_big = {fs: row(fs, "protect again", stick_big) for fs in stick}
    extra = {fs: first[fs]["drive_bytes"] - first[fs]["program_folder_bytes"] for fs in stick}
    copied_once = all(first[fs]["program_folder_bytes"] == folder["bytes"] and
                      extra[fs] <= 64 * 1024 for fs in stick)
    # However many files the copy writes, it flushes them with one syncfs and one fsync.
    flat_flushes = all(again_big[fs]["flushes"] <= again[fs]["flushes"] and
                       first[fs]["flushes"] <= again[fs]["flushes"] + 2 for fs in stick)
    nothing_rewritten = all(row["program_folder_bytes"] == 0 for fs in stick
                            for row in stick[fs] if row["name"] != "first protect")

    def verdict(ok):
        return "met" if ok else "**missed**"

    both = " / ".join
    goals = [
        ("Protect and unprotect of {:,} entries within 1.5x of the rename floor".format(top),
         f"{ratio_entries:.2f}x", verdict(ratio_entries <= 1.5)),
        ("The same, less the two password checks (each {})".format(ms(check)),
         f"{ratio_no_checks:.2f}x", verdict(ratio_no_checks <= 1.5)),
        (f"{big_label} within 10% of 1 MiB", f"{ratio_bytes:.2f}x", verdict(ratio_bytes <= 1.10)),
        (f"At least 100x faster than gocryptfs on {big_label}", f"{ratio_peer:.0f}x",
         verdict(ratio_peer >= 100)),
        ("1a. The first protect from elsewhere writes the program folder once and nothing "
         "else of size (ext4 / exFAT)",
         both(f"folder {megabytes(first[fs]['program_folder_bytes'])} + {megabytes(extra[fs])}"
              for fs in stick), verdict(copied_once)),
        (f"1b. Flushes do not grow with entries or files copied (flush calls on the drive, "
         f"ext4 / exFAT: protect of a drive carrying the program, {stick_n:,} and "
         f"{stick_big:,} entries; first protect, {folder['files']} files copied, at most two "
         f"more)",
         both(f"{again[fs]['flushes']}, {again_big[fs]['flushes']}; {first[fs]['flushes']}"
              for fs in stick), verdict(flat_flushes)),
        ("1c. A drive that already carries this version gets nothing rewritten",
         f"{max(r['program_folder_bytes'] for fs in stick for r in stick[fs][1:])} bytes "
         "into the program folder", verdict(nothing_rewritten)),
        ("2. The program folder is stripped; what is on the drive already is not rewritten",
         f"{megabytes(folder['bytes'])} in {folder['files']} files, "
         f"{len(folder['unstripped'])} with debug information",
         verdict(not folder["unstripped"] and nothing_rewritten)),
        ("3. Start-up within 1.10x of a Qt program showing the same widgets (instructions)",
         f"{ratio_widgets:.2f}x", verdict(ratio_widgets <= 1.10)),
        (f"4. Lock + unlock beside {filled:,} recorded items within 2x of an empty drive",
         f"{lock_ratio:.2f}x", verdict(lock_ratio <= 2)),
        (f"5. Protect + unprotect cost per entry from {counts[-2]:,} to {scale:,} entries "
         f"within 1.5x of that from {counts[-3]:,} to {counts[-2]:,}",
         f"{slope_ratio:.2f}x", verdict(slope_ratio <= 1.5)),
        (f"5. Peak memory of protect at {scale:,} entries within 1.25x of that at {smallest:,}",
         f"{memory_ratio:.2f}x", verdict(memory_ratio <= 1.25)),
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
            rows.append((f"3. {name}, {label}", spread(p), f"Strongroom {spread(s)}",
                         times(p['median'] / s['median'])))
    rows.append((f"4. lock + unlock one item, {filled:,} recorded items",
                 spread(lock[f"{filled} entries"]),
                 f"empty drive {spread(lock['no entries'])}", f"{lock_ratio:.2f}x"))
    st = startup["Strongroom"]
    for name in ("same widgets", "minimal Qt"):
        ref = startup[name]
        rows.append((f"5. start-up to the panel shown, against {name}",
                     f"{ms(st['median'])} ({len(st['samples'])} runs)",
                     f"{name} {ms(ref['median'])}", f"{st['median'] / ref['median']:.2f}x"))
        rows.append((f"5. instructions to the panel shown (callgrind), against {name}",
                     f"{instructions['Strongroom'] / 1e6:.1f} M",
                     f"{name} {instructions[name] / 1e6:.1f} M",
                     f"{instructions['Strongroom'] / instructions[name]:.2f}x"))
    for n in (smallest, scale):
        rows.append((f"6. peak memory, CLI protect of {n:,} entries",
                     f"{memory[f'cli-protect-{n}']:.1f} MiB",
                     f"rename floor, {scale:,} entries {memory['floor']:.1f} MiB",
                     f"{memory[f'cli-protect-{n}'] / memory['floor']:.1f}x"))
    for name, key in (("same widgets", "same-widgets-idle"), ("minimal Qt", "minimal-qt-idle")):
        rows.append((f"6. peak memory, idle window, against {name}",
                     f"{memory['gui-idle']:.1f} MiB", f"{name} {memory[key]:.1f} MiB",
                     f"{memory['gui-idle'] / memory[key]:.2f}x"))

    stick_header = ("File system", "Operation", "Entries", "Written to the drive (program "
                    "folder)", "Flush calls on the drive (elsewhere)", "Device: written",
                    "Device: flush requests", "Modelled USB 2.0 stick")
    stick_rows = []
    for fs in stick:
        for r in stick[fs]:
            stick_rows.append((fs if fs == "ext4" else "exFAT (FUSE)", r["name"],
                               f"{r['entries']:,}",
                               f"{megabytes(r['drive_bytes'])} ({megabytes(r['program_folder_bytes'])})",
                               f"{r['flushes']} ({r['other_flushes']})",
                               megabytes(r["device_bytes"]),
                               str(r["device_flushes"]), f"{stick_seconds(r):.2f} s"))

    header = ("Scenario", "Strongroom or measured", "Reference", "Ratio")
    print("\n".join(" | ".join(r) for r in [header] + rows))
    print()
    print("\n".join(" | ".join(r) for r in [stick_header] + stick_rows))
    print()
    for goal in goals:
        print(f"{goal[0]}: {goal[1]} ({goal[2]})")

    plot(out, entries, data, counts, big_bytes)
    values = {
        "check": ms(check), "top": f"{top:,}", "scale": f"{scale:,}",
        "ratio_entries": f"{ratio_entries:.2f}x", "ratio_no_checks": f"{ratio_no_checks:.2f}x",
        "ratio_widgets": f"{ratio_widgets:.2f}x",
        "ratio_minimal": f"{instructions['Strongroom'] / instructions['minimal Qt']:.2f}x",
        "folder": megabytes(folder["bytes"]), "folder_files": folder["files"],
        "largest": folder["largest"], "largest_size": megabytes(folder["largest_bytes"]),
        "first_ext4": f"{stick_seconds(first['ext4']):.1f} s",
        "again_ext4": f"{stick_seconds(again['ext4']):.2f} s",
        "lock_ratio": f"{lock_ratio:.2f}x", "filled": f"{filled:,}",
        "memory_scale": f"{memory[f'cli-protect-{scale}']:.1f} MiB",
        "stick_rate": f"{STICK_BYTES_PER_SECOND / 1e6:.0f} MB/s",
        "stick_flush": f"{STICK_SECONDS_PER_FLUSH * 1000:.0f} ms",
    }
    with open(os.path.join(HERE, "method.md")) as f:
        method = fill(f.read().strip(), values)
    with open(os.path.join(HERE, "analysis.md")) as f:
        analysis = fill(f.read().strip(), values)
    table = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    table += ["| " + " | ".join(r) + " |" for r in rows]
    stick_table = ["| " + " | ".join(stick_header) + " |", "|" + "---|" * len(stick_header)]
    stick_table += ["| " + " | ".join(r) + " |" for r in stick_rows]
    goal_table = ["| Goal | Measured | Verdict |", "|---|---|---|"]
    goal_table += [f"| {g} | {m} | {v} |" for g, m, v in goals]
    doc = [
        "# Performance",
        "",
        "Written by `sudo bench/run` (see [Method](#method)); every figure below, in the "
        "prose too, comes from one run of it on the machine and at the commit described "
        "here. Times are medians; ± is the standard deviation.",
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
        "## Bytes and flushes on a drive",
        "",
        f"Each operation is one run of the tool from the program folder elsewhere, on a "
        f"512 MiB image. \"Written to the drive\" and \"Flush calls\" are counted at the "
        f"tool's system calls; the device columns are the loop device's counters across the "
        f"mount, the operation and the unmount (the rename floor's rows show what mounting "
        f"and unmounting cost alone). The model: a USB 2.0 stick that writes "
        f"{values['stick_rate']} and takes {values['stick_flush']} per flush request, "
        f"applied to the device columns.",
        "",
        *stick_table,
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
