#!/usr/bin/env python3
"""Measures the peak memory of the tool when a drive's password file or move list
is as large as the program accepts, and writes docs/DRIVE-FILES.md.

    sudo python3 bench/drive_files.py [CLI] [--out FILE]

CLI defaults to build/default/bin/strongroom-cli-sweep (the tool built with the
cheapest verifier, so the figures are the files' and not the password hash's).
Runs as root: the drive is an ext4 image mounted for the run below /tmp."""
import argparse
import datetime
import os
import platform
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
VAULT = ("RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/"
         "com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}")
MIB = 1 << 20


def limit(name):
    """A limit as the program's source states it (`kName = N << 20`), in bytes."""
    with open(os.path.join(REPO, "src", "engine", "vault.h")) as f:
        m = re.search(r"%s = (\d+)ull << 20" % name, f.read())
    return int(m.group(1)) << 20


def run(cli, args, appdata, password="pw"):
    """Runs the tool under /usr/bin/time; returns its exit status and peak RSS in KiB."""
    env = dict(os.environ, XDG_DATA_HOME=appdata, LC_ALL="C.UTF-8")
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", cli, "--password-stdin", *args],
                          input=password + "\n", capture_output=True, text=True, env=env)
    return proc.returncode, int(proc.stderr.strip().splitlines()[-1])


def fill(path, head, entry, size):
    """Writes `head`, then entry(0), entry(1), ... as UTF-16LE while the file stays
    within `size` bytes; returns the file's size and the number of entries."""
    parts, total, n = [head], len(head), 0
    while True:
        part = entry(n).encode("utf-16-le")
        if total + len(part) > size:
            break
        parts.append(part)
        total += len(part)
        n += 1
    with open(path, "wb") as f:
        f.write(b"".join(parts))
    return total, n


def fill_password_file(path, root_line, size):
    """The root's own line, then item lines of the same drive and verifier."""
    with open(path, "rb") as f:
        head = f.read()
    drive, value = root_line.split("//")[0], root_line.split(";")[-1]
    return fill(path, head, lambda n: "%s//item-%07d;%s\r\n" % (drive, n, value), size)


def fill_move_list(path, size):
    """Names the run was moving, none of them on the drive."""
    return fill(path, b"\xff\xfe", lambda n: "moved-%07d\0" % n, size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli", nargs="?",
                        default=os.path.join(REPO, "build/default/bin/strongroom-cli-sweep"))
    parser.add_argument("--out", default=os.path.join(REPO, "docs", "DRIVE-FILES.md"))
    args = parser.parse_args()
    commit = subprocess.run(["git", "-C", REPO, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    dirty = subprocess.run(["git", "-C", REPO, "status", "--porcelain", "src"],
                           capture_output=True, text=True).stdout.strip()
    if dirty:
        sys.exit("src/ has changes that are not committed: the figures would name no commit")

    work = tempfile.mkdtemp(prefix="strongroom-drive-files.", dir="/tmp")
    image, root = os.path.join(work, "drive.img"), os.path.join(work, "drive")
    appdata = os.path.join(work, "appdata")
    os.makedirs(root)
    subprocess.run(["truncate", "-s", "256M", image], check=True)
    subprocess.run(["mkfs.ext4", "-q", image], check=True)
    subprocess.run(["mount", "-o", "loop", image, root], check=True)
    rows = []
    try:
        with open(os.path.join(root, "notes.txt"), "w") as f:
            f.write("notes")
        assert run(args.cli, ["protect", root], appdata)[0] == 0, "protect"
        password_file = os.path.join(root, VAULT, "kvltpwd.ini")
        with open(password_file, "rb") as f:
            root_line = f.read()[2:].decode("utf-16-le").strip()
        rc, small = run(args.cli, ["unprotect", root], appdata, "wrong")
        rows.append(("wrong password, the drive's own line only",
                     os.path.getsize(password_file), rc, small))

        size, items = fill_password_file(password_file, root_line, limit("kPasswordFileLimit"))
        rc, peak = run(args.cli, ["unprotect", root], appdata, "wrong")
        rows.append(("wrong password, password file at its limit (%d item lines)" % items,
                     size, rc, peak))
        with open(password_file, "rb+") as f:
            f.truncate(limit("kPasswordFileLimit") + 1)
        rc, over = run(args.cli, ["unprotect", root], appdata, "wrong")
        rows.append(("password file one byte over its limit (refused)",
                     limit("kPasswordFileLimit") + 1, rc, over))
        with open(password_file, "rb+") as f:
            f.truncate(size)

        move_list = os.path.join(root, VAULT, "kvltmove.lst")
        size, names = fill_move_list(move_list, limit("kMoveListLimit"))
        rc, moved = run(args.cli, ["unprotect", root], appdata, "pw")
        rows.append(("right password, move list at its limit (%d names, none on the drive)"
                     % names, size, rc, moved))
    finally:
        subprocess.run(["umount", root], check=False)
        subprocess.run(["rm", "-rf", work], check=False)

    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    cpu = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    lines = [
        "# Drive files at their limits",
        "",
        "Written by `sudo python3 bench/drive_files.py %s` on %s, commit %s, on %s, "
        "%d cores, kernel %s. Each row is one run of the tool on an ext4 image whose "
        "vault holds the file described; the peak is the tool's maximum resident set "
        "size as `/usr/bin/time` reports it." % (os.path.relpath(args.cli, REPO), now, commit,
                                                 cpu, os.cpu_count(), platform.release()),
        "",
        "| Case | File size | Exit status | Peak memory |",
        "|---|---|---|---|",
    ]
    for case, size, rc, peak in rows:
        lines.append("| %s | %.2f MiB | %d | %.1f MiB |" % (case, size / MIB, rc, peak / 1024))
    os.makedirs(os.path.dirname(args.out), exist_ok=True)
    with open(args.out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("\n".join(lines))


if __name__ == "__main__":
    main()
