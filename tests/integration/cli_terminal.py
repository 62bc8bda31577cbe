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


def ended_with_echo(cli, end):
    """Starts the tool at its prompt, ends it with `end(master, child)`, and says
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
        end(master, child)
        child.wait(timeout=30)
        echo = bool(termios.tcgetattr(slave)[3] & termios.ECHO)
    os.close(master)
    os.close(slave)
    return echo


def main():
    cli = sys.argv[1]
    ways = [
        ("Ctrl-C", lambda master, child: os.write(master, b"\x03")),
        ("SIGTERM", lambda master, child: child.send_signal(signal.SIGTERM)),
        ("SIGUSR1", lambda master, child: child.send_signal(signal.SIGUSR1)),
        ("SIGALRM", lambda master, child: child.send_signal(signal.SIGALRM)),
    ]
    for name, end in ways:
        echo = ended_with_echo(cli, end)
        if echo is None:
            print("FAIL: the prompt did not turn echo off")
            return 1
        if not echo:
            print("FAIL: %s at the password prompt left the terminal without echo" % name)
            return 1
    print("ok: echo is back after %s at the password prompt" % ", ".join(n for n, _ in ways))
    return 0


if __name__ == "__main__":
    sys.exit(main())
