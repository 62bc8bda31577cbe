#!/usr/bin/env python3
"""Runs the built strongroom-cli at a terminal (a pseudo-terminal it controls) and
ends it at its password prompt, by Ctrl-C and by signals that end a program: the
terminal must have its echo back each time.

    cli_terminal.py PATH/TO/strongroom-cli
"""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import termios
import time


def stopped(pid):
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0] == "T"


def ended_with_echo(cli, end):
    """Starts the tool at its prompt, ends it with `end(master, slave, child)`, and says
    whether echo is back (None when the prompt never turned it off)."""
    master, slave = os.openpty()
    with tempfile.TemporaryDirectory(prefix="strongroom-tty.") as work:
        env = dict(os.environ, XDG_DATA_HOME=os.path.join(work, "appdata"))
        child = subprocess.Popen(
            [cli, "unlock", os.path.join(work, "item")],
            stdin=slave, stdout=slave, stderr=slave, env=env,
            start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        shown = b""
        deadline = time.monotonic() + 30
        while b":" not in shown and time.monotonic() < deadline:
            shown += os.read(master, 4096)
        # The prompt is out; echo goes off just after it.
        deadline = time.monotonic() + 10
        while termios.tcgetattr(slave)[3] & termios.ECHO and time.monotonic() < deadline:
            time.sleep(0.05)
        if termios.tcgetattr(slave)[3] & termios.ECHO:
            child.kill()
            child.wait()
            return None
        end(master, slave, child)
        child.wait(timeout=30)
        echo = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    os.close(master)
    os.close(slave)
    return echo


def main():
    cli = sys.argv[1]
    ways = [
        ("Ctrl-C", lambda master, slave, child: os.write(master, b"\x03")),
        ("SIGTERM", lambda master, slave, child: child.send_signal(signal.SIGTERM)),
        ("SIGUSR1", lambda master, slave, child: child.send_signal(signal.SIGUSR1)),
        ("SIGALRM", lambda master, slave, child: child.send_signal(signal.SIGALRM)),
    ]
    # Stopped at the prompt (Ctrl-Z), the shell gives the terminal its echo; going
    # on, the prompt takes it away again.
    def stop_then_end(master, slave, child):
        child.send_signal(signal.SIGSTOP)
        deadline = time.monotonic() + 10
        while not stopped(child.pid) and time.monotonic() < deadline:
            time.sleep(0.05)
        modes = termios.tcgetattr(slave)
        modes[3] |= termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, modes)
        child.send_signal(signal.SIGCONT)
        deadline = time.monotonic() + 10
        while termios.tcgetattr(slave)[3] & termios.ECHO and time.monotonic() < deadline:
            time.sleep(0.05)
        seen["echo after going on"] = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
        os.write(master, b"\x03")
    seen = {}
    ways.append(("a stop, going on, then Ctrl-C", stop_then_end))
    for name, end in ways:
        echo = ended_with_echo(cli, end)
        if echo is None:
            print("FAIL: the prompt did not turn echo off")
            return 1
        if not echo:
            print("FAIL: %s at the password prompt left the terminal without echo" % name)
            return 1
    if seen != {"echo after going on": False}:
        print("FAIL: the prompt kept echo after the program went on:", seen)
        return 1
    print("ok: echo is back after %s at the password prompt" % ", ".join(n for n, _ in ways))
    return 0


if __name__ == "__main__":
    sys.exit(main())
