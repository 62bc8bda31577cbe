"""Runs the command-line tool under strace: records the calls that change the
disk, and kills the tool or fails a call at any one of them."""
import os
import re
import shutil
import signal
import subprocess

PASSWORD = "Sw0rdfish-Reliab1lity"
# What a password change gives in place of PASSWORD.
NEW_PASSWORD = "N3w-Sw0rdfish-Reliab1lity"
# Every call that changes a file system; open calls count only when they write.
MUTATING = ["rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "mkdir",
            "mkdirat", "open", "openat", "creat", "write", "pwrite64", "writev", "fsync",
            "fdatasync", "syncfs", "setxattr", "lsetxattr", "fsetxattr", "chmod", "fchmod",
            "fchmodat", "ioctl", "truncate", "ftruncate", "symlink", "link", "linkat"]
STRACE = shutil.which("strace") or "strace"
SETPRIV = shutil.which("setpriv") or "setpriv"
FLUSHES = {"fsync", "fdatasync", "syncfs"}
LINE = re.compile(r"^(?:\d+ +)?(\w+)\((.*)\) += (-?\d+|\?)")


# The tool's exit status for "done, but a later step failed" (a record not
# written, a write the drive did not confirm); the warning names the step.
DONE_WITH_WARNING = 3


class Result:
    def __init__(self, rc, out, err):
        self.rc, self.out, self.err = rc, out, err
        self.killed = self.rc in (-9, 137)
        self.warned = self.rc == DONE_WITH_WARNING
        self.done = self.rc == 0 or self.warned


class Tool:
    """The CLI with the program's data folder of `drive`; every output is kept for
    the secrets audit."""

    def __init__(self, cli, work, user=None):
        """`user`: (name, home) to run the tool as that user, with that home folder."""
        self.cli, self.work, self.user = cli, work, user
        self.outputs = []
        self.traces = os.path.join(work, "traces")
        os.makedirs(self.traces, exist_ok=True)
        os.chmod(self.traces, 0o1777)  # strace writes them as the user it runs as
        self.runs = 0

    def command(self, drive, args, strace=()):
        # No PATH: the desktop database update the tool starts in the background
        # would otherwise still write in the data folder while it is put back.
        env = dict(os.environ, XDG_DATA_HOME=drive.appdata, LC_ALL="C.UTF-8", PATH="/nonexistent")
        cmd = ([STRACE, "-qq", *strace] if strace else []) + [self.cli, "--password-stdin",
                                                               *args]
        if self.user:
            name, home = self.user
            env["HOME"] = home
            cmd = [SETPRIV, "--reuid=" + name, "--regid=" + name, "--clear-groups", *cmd]
        return cmd, env

    def finished(self, proc, out, err):
        self.runs += 1
        self.outputs.append(out + err)
        return Result(proc.returncode, out, err)

    def run(self, drive, args, strace=(), password=PASSWORD):
        """Runs the tool; one still running after two minutes is killed with
        everything it started (a tool that strace lets go of would otherwise go on
        changing the drive while the next case sets it up) and TimeoutExpired raised."""
        proc = self.start(drive, args, strace)
        return self.finished(proc, *self.answer(proc, password))

    def start(self, drive, args, strace):
        cmd, env = self.command(drive, args, strace)
        return subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, env=env,
                                start_new_session=True)

    @staticmethod
    def answer(proc, password):
        """Gives the password and waits for the end: (out, err)."""
        try:
            return proc.communicate(password + "\n", timeout=120)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, signal.SIGKILL)
            proc.communicate()
            raise

    def run_together(self, drive, runs):
        """Starts every (args, strace, password) of `runs` at once and waits for all."""
        procs = [self.start(drive, args, strace) for args, strace, _ in runs]
        return [self.finished(p, *self.answer(p, password))
                for p, (_, _, password) in zip(procs, runs)]

    def trace(self, drive, args, extra=(), password=PASSWORD):
        """Runs once and returns the disk-changing calls in order, each as
        (name, ordinal among all calls of that name, the strace line)."""
        log = os.path.join(self.traces, "trace-%s%d.txt" % (self.user[0] if self.user else "",
                                                             self.runs))
        self.run(drive, args, ["-y", "-o", log, "-e", "trace=" + ",".join(MUTATING), *extra],
                 password)
        return parse(log)

    def inject(self, drive, args, point, action, password=PASSWORD):
        """Runs with `action` ("signal=SIGKILL", "error=EIO", ...) at `point`;
        a point ending in "+" keeps failing from there on."""
        name, ordinal = point[0], point[1]
        when = "%d%s" % (ordinal, "+" if len(point) > 3 and point[3] else "")
        return self.run(drive, args, ["-o", "/dev/null", "-e", "trace=" + name,
                                      "-e", "inject=%s:%s:when=%s" % (name, action, when)],
                        password)


def changes_disk(name, args):
    if name in ("open", "openat"):
        return any(f in args for f in ("O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC"))
    if name in ("write", "pwrite64", "writev"):
        return "pipe:" not in args.split(",")[0] and "/dev/" not in args.split(",")[0]
    if name == "ioctl":
        return "SET" in args
    return True


# Paths a call names: quoted absolute paths, and the targets of descriptors
# (strace -y); the working folder behind AT_FDCWD is not a target.
QUOTED = re.compile(r'"(/[^"]*)"|(?<!AT_FDCWD)<(/[^>]*)>')


def writes_outside(log, allowed):
    """The paths outside `allowed` (prefixes) that a traced run changed."""
    found = []
    with open(log, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m or not changes_disk(m.group(1), m.group(2)) or m.group(3) == "-1":
                continue
            # What a write writes is data; only its descriptor names a file.
            named = m.group(2).split(",")[0] if m.group(1).startswith(("write", "pwrite")) \
                else m.group(2)
            for quoted, fd in QUOTED.findall(named):
                path = quoted or fd
                if not path.startswith(allowed) and "pipe:" not in path:
                    found.append(path)
    return found


def parse(log):
    counts, points = {}, []
    with open(log, errors="replace") as f:
        for line in f:
            m = LINE.match(line)
            if not m:
                continue
            name, args = m.group(1), m.group(2)
            counts[name] = counts.get(name, 0) + 1
            if changes_disk(name, args):
                points.append((name, counts[name], line.strip()))
    return points


def clear_failure_text(result):
    """A failure must say what failed: the failure text and an error text."""
    err = result.err.strip()
    return bool(err) and "Unknown error" not in err and "Success" not in err and \
        len(err.splitlines()[-1]) > 10
