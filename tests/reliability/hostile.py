"""Hostile drives: links, files and other file systems where the vault's folders
belong, damaged password and record files, names the formats cannot hold, a
read-only and a full file system. No wrong password may be accepted, the tool
must not crash, write outside the drive and its data folder, or lose an entry."""
import os
import shutil
import subprocess

import content
import faults
from drive import LOCAL, PASSWORD_FILE, RECORDS, VAULT
from faults import MUTATING
from operations import LOCK, PROTECT, UNLOCK, UNPROTECT

WRONG = "not-the-password"
VAULT_PARTS = VAULT.split("/") + ["local"]


class Figures:
    def __init__(self):
        self.cases = self.runs = self.wrong_accepted = self.crashes = self.impossible = 0
        self.outside = self.lost = 0
        self.notes = []

    def line(self):
        return ("%d cases, %d runs: %d wrong passwords accepted, %d crashes, %d writes "
                "outside the drive, %d entries lost%s"
                % (self.cases, self.runs, self.wrong_accepted, self.crashes, self.outside,
                   self.lost, "; cases this file system cannot hold (such as "
                              "links), left out: %d" % self.impossible
                   if self.impossible else ""))

    def failed(self, holds_every_case):
        """A case left out fails too on a file system that can hold every case."""
        return (self.wrong_accepted or self.crashes or self.outside or self.lost or
                (holds_every_case and self.impossible))


class Hostile:
    def __init__(self, tool, drive, work, start):
        self.tool, self.d, self.work, self.start = tool, drive, work, start
        self.f = Figures()
        self.canary = os.path.join(work, "canary")
        os.makedirs(self.canary, exist_ok=True)
        with open(os.path.join(self.canary, "keep.txt"), "wb") as f:
            f.write(b"outside the drive")
        self.canary_before = content.manifest(self.canary)[0]

    def path(self, rel):
        return os.path.join(self.d.root, rel)

    def run(self, where, args, password):
        """Runs one command under an audit of every path it changes."""
        log = os.path.join(self.work, "hostile-audit.txt")
        args = [a.replace("ROOT", self.d.root) for a in args]
        try:
            result = self.tool.run(self.d, args, ["-f", "-y", "-o", log,
                                                  "-e", "trace=" + ",".join(MUTATING)],
                                   password=password)
        except subprocess.TimeoutExpired:
            self.f.runs += 1
            self.f.crashes += 1
            self.f.notes.append("%s: %s still waiting after two minutes" % (where, args[0]))
            return None
        self.f.runs += 1
        if result.rc < 0 or result.rc > faults.DONE_WITH_WARNING or result.killed:
            self.f.crashes += 1
            self.f.notes.append("%s: %s ended with %d" % (where, args[0], result.rc))
        if password == WRONG and result.done and args[0] in ("unlock", "unprotect"):
            self.f.wrong_accepted += 1
            self.f.notes.append("%s: wrong password accepted by %s" % (where, args[0]))
        for outside in faults.writes_outside(log, (self.d.root, self.d.appdata, "/dev/", "/proc/")):
            self.f.outside += 1
            self.f.notes.append("%s: %s wrote %s" % (where, args[0], outside))
        return result

    def case(self, where, prepare, commands):
        """Puts the drive back, lets `prepare` damage it, runs the commands and
        checks that every entry of the user's is still there."""
        self.d.restore(self.start)
        baseline, _ = content.manifest(self.d.root)
        try:
            undo = prepare()
        except OSError as e:
            self.f.impossible += 1
            self.f.notes.append("%s: left out (%s)" % (where, e))
            return
        for args, password in commands:
            self.run(where, args, password)
        if undo:
            undo()
        self.f.cases += 1
        lost, _ = content.compare(baseline, self.d.root)
        lost = [p for p in lost if not p.startswith(tuple(VAULT_PARTS))]
        if lost:
            self.f.lost += len(lost)
            self.f.notes.append("%s: lost %s" % (where, lost[:5]))

    # --- the vault's place taken by something else -------------------------
    def vault_parts_taken(self):
        attempts = [(PROTECT, "pw"), (LOCK, "pw"), (UNLOCK, WRONG), (UNPROTECT, WRONG),
                    (UNLOCK, "pw"), (UNPROTECT, "pw")]
        components = ["/".join(VAULT_PARTS[:i + 1]) for i in range(len(VAULT_PARTS))]
        components += [PASSWORD_FILE, VAULT + "/kvltmove.lst", VAULT + "/kvltmove.tmp",
                       ".hidden", ".hidden.strongroom"]
        for rel in components:
            for kind in ("absolute link", "relative link", "file"):
                self.case("%s at %s" % (kind, rel), lambda: self.take(rel, kind), attempts)
        self.case("vault on another file system", self.mount_other_fs, attempts)

    def take(self, rel, kind):
        """Puts `kind` at `rel`; a file of the user's that was there (.hidden)
        comes back afterwards."""
        target = self.path(rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        undo = None
        if os.path.isfile(target) and not os.path.islink(target):
            with open(target, "rb") as f:
                saved = f.read()
            os.remove(target)

            def undo():
                if os.path.lexists(target):
                    os.remove(target)
                with open(target, "wb") as f:
                    f.write(saved)
        if kind == "file":
            with open(target, "wb") as f:
                f.write(b"not a folder")
        else:
            dest = self.canary if kind.startswith("absolute") else \
                os.path.relpath(self.canary, os.path.dirname(target))
            os.symlink(dest, target)
        return undo

    def mount_other_fs(self):
        local = self.path(LOCAL)
        os.makedirs(local, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", local], check=True)
        return lambda: subprocess.run(["umount", local], check=False)

    # --- what the program reads, planted to hang or exhaust it -------------
    def planted_files(self):
        """A pipe, a link to an endless device and a sparse file far beyond any
        real one, each where the password file or the move list belongs: every
        command answers at once, and nothing moves."""
        def fifo(target):
            os.mkfifo(target)

        def endless(target):
            os.symlink("/dev/zero", target)

        def sparse(target):
            with open(target, "wb") as f:
                f.truncate(8 << 30)
        commands = [(["status", "--json"], "pw"), (PROTECT, "pw"), (LOCK, "pw"),
                    (UNLOCK, "pw"), (UNPROTECT, "pw")]
        for rel in (PASSWORD_FILE, VAULT + "/kvltmove.lst"):
            for what, plant in (("pipe", fifo), ("link to /dev/zero", endless),
                                ("8 GB sparse file", sparse)):
                def prepare(rel=rel, plant=plant):
                    target = self.path(rel)
                    os.makedirs(os.path.dirname(target), exist_ok=True)
                    if os.path.lexists(target):
                        os.remove(target)
                    plant(target)
                    return lambda: os.remove(target)
                self.case("%s at %s" % (what, rel), prepare, commands)

    def program_copy_links(self):
        """The drive's copy of the program with a folder that is a link to a place
        outside the drive, and a file that is one: protect, run from a program
        folder elsewhere, refreshes the copy without writing there or changing a
        permission there."""
        # A program folder of the copy's name, as on a drive: it carries itself.
        program = os.path.join(self.work, "program", "KestrelVaultExt")
        if not os.path.exists(program):
            built = os.path.dirname(self.tool.cli)
            shutil.copytree(os.path.join(built, "Languages"), os.path.join(program, "Languages"))
            subprocess.run(["strip", "-o", os.path.join(program, os.path.basename(self.tool.cli)),
                            self.tool.cli], check=True)

        def prepare():
            copy = self.path("KestrelVaultExt")
            os.makedirs(copy, exist_ok=True)
            with open(os.path.join(copy, "strongroom-cli"), "wb") as f:
                f.write(b"an older copy")
            os.chmod(os.path.join(copy, "strongroom-cli"), 0o755)
            os.symlink(self.canary, os.path.join(copy, "Languages"))
            os.symlink(os.path.join(self.canary, "keep.txt"), os.path.join(copy, "config.ini"))
            return lambda: shutil.rmtree(copy)
        cli, self.tool.cli = self.tool.cli, os.path.join(program, os.path.basename(self.tool.cli))
        try:
            self.case("links in the drive's copy of the program", prepare,
                      [(PROTECT, "pw"), (UNPROTECT, WRONG), (UNPROTECT, "pw")])
        finally:
            self.tool.cli = cli

    # --- damaged password and record files ---------------------------------
    def damaged_password_file(self):
        self.d.restore(self.start)
        self.run("protect for the damage", PROTECT, "pw")
        password_file = self.path(PASSWORD_FILE)
        with open(password_file, "rb") as f:
            good = f.read()
        damaged = [("cut at %d" % n, good[:n]) for n in range(len(good))]
        damaged += [("byte %d flipped" % i, good[:i] + bytes([good[i] ^ 0xFF]) + good[i + 1:])
                    for i in range(len(good))]
        for where, data in damaged:
            with open(password_file, "wb") as f:
                f.write(data)
            self.run("password file " + where, UNPROTECT, WRONG)
        with open(password_file, "wb") as f:
            f.write(good)
        self.f.cases += len(damaged)

    def damaged_records(self):
        long_line = "\ufeff" + "x" * 100000 + ";" + "y" * 100000 + "\r\n"
        variants = {
            "missing fields": ("\ufeffonly one field\r\n;\r\n;;\r\n").encode("utf-16-le"),
            "no byte-order mark": "Locked;%s/docs;2026\r\n".encode("utf-16-le"),
            "odd length": "\ufeffLocked;x;2026\r\n".encode("utf-16-le") + b"\x00",
            "100,000-character line": long_line.encode("utf-16-le"),
            "not UTF-16 at all": b"\xff\xfe\x00\xd8\x00\xd8;;\n\x00",
        }
        for where, data in variants.items():
            def prepare(data=data):
                folder = os.path.join(self.d.appdata, RECORDS)
                os.makedirs(folder, exist_ok=True)
                for name in ("EncryptRecord.ini", "EncryptHistory.ini", "CamouflageRecord.ini",
                             "CamouflageHistory.ini"):
                    with open(os.path.join(folder, name), "wb") as f:
                        f.write(data.replace(b"%s", self.d.root.encode("utf-16-le")))
            self.case("record files: " + where, prepare,
                      [(["status", "--json"], "pw"), (["history", "--json"], "pw"),
                       (LOCK, "pw"), (UNLOCK, WRONG), (UNLOCK, "pw")])

    # --- names, read-only and full file systems -----------------------------
    def odd_names(self):
        names = [b"semi;colon.txt", b"line\nbreak.txt", b"bad\xff-utf8.txt", b"n" * 255]
        deep = os.path.join(*(["deep"] * 40))

        def prepare():
            for name in names:
                try:
                    with open(os.path.join(self.d.root.encode(), name), "wb") as f:
                        f.write(b"odd")
                except OSError:
                    pass  # a name this file system refuses (invalid UTF-8 on FUSE)
            os.makedirs(self.path(deep))
            with open(self.path(os.path.join(deep, "bottom.txt")), "wb") as f:
                f.write(b"deep")
        commands = [(PROTECT, "pw"), (UNPROTECT, WRONG), (UNPROTECT, "pw")]
        for name in names:
            item = os.path.join(self.d.root.encode(), name).decode(errors="surrogateescape")
            commands += [(["lock", item], "pw"), (["unlock", item], WRONG),
                         (["unlock", item], "pw")]
        self.case("odd names", prepare, commands)

    def read_only(self):
        def prepare():
            subprocess.run(["mount", "-o", "remount,ro", self.d.root], check=True)
            return lambda: subprocess.run(["mount", "-o", "remount,rw", self.d.root],
                                          check=True)
        self.case("read-only file system", prepare,
                  [(PROTECT, "pw"), (LOCK, "pw"), (UNPROTECT, WRONG)])

    def full(self):
        def prepare():
            filler = self.path(".filler")
            subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=1M"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return lambda: os.remove(filler)
        self.case("full file system", prepare,
                  [(PROTECT, "pw"), (UNPROTECT, WRONG), (UNPROTECT, "pw"), (LOCK, "pw"),
                   (UNLOCK, WRONG), (UNLOCK, "pw")])

    def canary_intact(self):
        if content.manifest(self.canary)[0] != self.canary_before:
            self.f.outside += 1
            self.f.notes.append("the canary folder outside the drive changed")


def run(tool, drive, work, start):
    h = Hostile(tool, drive, work, start)
    h.vault_parts_taken()
    h.planted_files()
    h.program_copy_links()
    h.damaged_password_file()
    h.damaged_records()
    h.odd_names()
    h.read_only()
    h.full()
    h.canary_intact()
    drive.restore(start)
    return h.f
