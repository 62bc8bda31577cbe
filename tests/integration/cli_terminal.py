#!/usr/bin/env python3
"""Runs the built strongroom-cli at a terminal (a pseudo-terminal it controls) and
presses Ctrl-C at its password prompt: the terminal must have its echo back.

    cli_terminal.py PATH/TO/strongroom-cli
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import termios
import time


def main():
    cli = sys.argv[1]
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
            print("FAIL: the prompt did not turn echo off:", shown)
            return 1
        os.write(master, b"\x03")
        child.wait(timeout=30)
        if not termios.tcgetattr(slave)[3] & termios.ECHO:
            print("FAIL: Ctrl-C at the password prompt left the terminal without echo")
            return 1
    print("ok: echo is back after Ctrl-C at the password prompt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
