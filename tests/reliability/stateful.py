"""Goal 12: drives and sequences nobody listed. Hypothesis's rule-based state
machine drives the tool on a real mounted image through random sequences of its
operations (right, wrong and another item's passwords, runs killed at a random
call, two runs at once), of a person's own changes to the drive (new files,
folders, links and pipes, renames, moves and deletions, with case twins, long
names and names the other system cannot hold) and of a hostile drive's (pipes,
endless links, huge files and folders where the program reads and writes, bind
mounts, a full drive, a remount at another place). After every step the drive is
checked against a model of what the person expects; a failing sequence is shrunk
and written out as a shell recipe a person can paste."""
import json
import os
import re
import shlex
import shutil
import stat
import subprocess

from hypothesis import HealthCheck, Phase, Verbosity, settings, strategies as st
from hypothesis import seed as use_seed
from hypothesis.stateful import (RuleBasedStateMachine, invariant, precondition, rule,
                                 run_state_machine_as_test)

import content
import faults
from drive import DISGUISE_LIST, PASSWORD_FILE, VAULT

PASSWORDS = ["Sw0rd-one", "Sw0rd-two", "Sw0rd-three"]
WRONG = "not-the-password"
# Names a person may give: case twins, the longest a name may be, characters
# Windows refuses (":", a trailing dot, a device name), the record files'
# separator and scripts beyond Latin. A name the file system refuses is skipped.
NAMES = ["a.txt", "A.txt", "docs", "Docs", "notes.txt", "semi;colon.txt", "co:lon.txt",
         "trail.", "CON", "na\u00efve \u5bc6\u7801.txt", "n" * 251 + ".txt", "photos"]
TYPES = ["recycle-bin", "printers", "network-connections", "network-places"]
# What the program keeps on the top of a drive, which the person leaves alone.
PROGRAM_TOP = content.PROGRAM_TOP | content.DISGUISE_LISTS | {
    "RECYCLER.BIN1", "KestrelVaultExt", "lost+found"}
# Where the program reads and writes on a drive, for the hostile plants.
PLANT_PLACES = [PASSWORD_FILE, VAULT + "/kvltmove.lst", VAULT + "/kvltmove.tmp",
                VAULT + "/kvltpwd.tmp", DISGUISE_LIST, ".hidden.strongroom"]
PLANTS = ["pipe", "link to /dev/zero", "link outside", "8 GB sparse file", "folder"]
KILLS = st.none() | st.tuples(st.sampled_from(["rename", "renameat2", "mkdir", "openat",
                                               "write", "fsync", "unlink", "rmdir"]),
                              st.integers(1, 12))
CHOICES = st.sampled_from(["right", "right", "wrong", "other"])


class Violation(AssertionError):
    pass


def q(rel):
    """`rel` on the drive, as the recipe writes it."""
    return '"$D"/' + shlex.quote(rel) if rel else '"$D"'


def below(rel, folder):
    return rel == folder or rel.startswith(folder + "/")


def mounts_below(root):
    """The mount points strictly below `root`, the deepest first."""
    with open("/proc/self/mountinfo") as f:
        points = [re.sub(r"\\(\d{3})", lambda m: chr(int(m.group(1), 8)), line.split()[4])
                  for line in f]
    return sorted((p for p in points if p.startswith(root + "/")), reverse=True)


def unmount_below(root):
    for point in mounts_below(root):
        if subprocess.run(["umount", point], stderr=subprocess.DEVNULL).returncode != 0:
            subprocess.run(["umount", "-l", point], check=True)


class Context:
    """What the sequences on one file system share: the tool, the drive and its
    saved starting state, a canary folder outside the drive and the counts."""

    def __init__(self, tool, drive, work, start):
        self.tool, self.d, self.work, self.start = tool, drive, work, start
        self.home = drive.root
        self.elsewhere = os.path.join(work, "elsewhere-" + drive.fs)
        os.makedirs(self.elsewhere, exist_ok=True)
        self.canary = os.path.join(work, "canary-stateful")
        os.makedirs(self.canary, exist_ok=True)
        with open(os.path.join(self.canary, "keep.txt"), "wb") as f:
            f.write(b"outside the drive")
        self.audit = os.path.join(work, "stateful-audit.txt")
        self.sequences = self.steps = self.runs = 0
        # An older program may lack a command: its rule is left out, so the rest of
        # the machine still runs against it.
        usage = subprocess.run([tool.cli, "--help"], capture_output=True, text=True).stdout
        self.commands = set(re.findall(r"^  (\w+) ", usage, re.M))


class DriveMachine(RuleBasedStateMachine):
    ctx = None  # the Context of the file system under test

    def __init__(self):
        super().__init__()
        c = self.ctx
        c.sequences += 1
        unmount_below(c.d.root)
        c.d.restore(c.start)
        self.root = c.d.root
        self.content = content.manifest(self.root)[0]  # every entry, wherever it is
        self.mirrors = set()  # folders only the vault still holds, for a locked item
        self.canary_before = content.manifest(c.canary)[0]
        self.protected = None  # the drive's password while it is protected
        self.vaulted = set()  # the names protect took from the top
        # The places this computer's records name the drive protected at: one per
        # place it was protected at, kept while the drive there shows protected.
        self.protect_records = set()
        self.locked = {}  # item -> [password, marker or None, record's path]
        self.disguised = {}  # folder -> [password, its name now, record's path]
        self.pending = None  # (args, password, expect, effect) of a killed run
        self.planted = []
        self.bind = None  # (folder, the folder it is mounted on)
        self.full = False
        self.recipe = []
        self.counter = 0

    def violation(self, text):
        """A violation that carries the steps that led to it."""
        found = Violation(text)
        found.steps = list(self.recipe)
        return found

    # --- the model ---------------------------------------------------------
    def hidden(self, rel):
        """Whether the person cannot see `rel`: the drive is protected (all but
        what stays on its top), it lies in a locked item or only the vault has it."""
        if rel.split("/")[0] in self.vaulted:
            return True
        return rel in self.mirrors or any(below(rel, item) for item in self.locked)

    def reachable(self, rel):
        """Whether the folder that holds `rel` is in sight."""
        parent = os.path.dirname(rel)
        return self.protected is None and (not parent or (
            parent in self.content and not self.hidden(parent)))

    def on_disk(self, rel):
        """Where `rel` shows on the drive: below a disguised folder's new name."""
        for folder, (_, name, _) in self.disguised.items():
            if below(rel, folder):
                return os.path.join(os.path.dirname(folder), name) + rel[len(folder):]
        return rel

    def under_bind(self, rel):
        return self.bind is not None and rel.startswith(self.bind[1] + "/")

    def markers(self):
        return [m for _, m, _ in self.locked.values() if m]

    def expected_view(self):
        return {self.on_disk(p) for p in list(self.content) + self.markers()
                if not self.hidden(p) and not self.under_bind(p)}

    def actual_view(self):
        view = set()
        for folder, dirs, files in os.walk(self.root):
            at = os.path.relpath(folder, self.root)
            for name in dirs + files:
                rel = name if at == "." else at + "/" + name
                if rel.split("/")[0] not in PROGRAM_TOP:
                    view.add(rel)
            dirs[:] = [n for n in dirs if not (self.bind and os.path.normpath(
                os.path.join(at, n)) == self.bind[1])]
        return view

    def visible(self, kind=None):
        """The person's own entries in sight (folders only for kind "d") that the
        rules may work on: not the program's list of hidden names, not a bind."""
        return [rel for rel in sorted(self.content)
                if not self.hidden(rel) and not self.under_bind(rel) and rel != ".hidden"
                and not (self.bind and any(below(end, rel) for end in self.bind))
                and (kind is None or self.content[rel].startswith(kind))]

    def own_place(self, rel):
        """Whether `rel` shows under its own name (not below a disguised folder)."""
        return self.on_disk(rel) == rel

    def password_of(self, choice, right):
        return {"right": right, "wrong": WRONG,
                "other": next(p for p in PASSWORDS if p != right)}[choice]

    def keep_mirrors(self):
        """The folders above a locked item stay in the vault whatever the person
        does with theirs on the drive."""
        for item in self.locked:
            parent = os.path.dirname(item)
            while parent:
                if parent not in self.content:
                    self.content[parent] = "d"
                    self.mirrors.add(parent)
                parent = os.path.dirname(parent)

    # --- running the tool --------------------------------------------------
    def command_line(self, args, password, inject=None):
        return "printf '%%s\\n' %s | %s\"$CLI\" --password-stdin %s %s %s" % (
            " ".join(shlex.quote(p) for p in password.split("\n")),
            "strace -f -o /dev/null -e inject=%s:signal=SIGKILL:when=%d " % inject
            if inject else "", args[0], q(args[1]), " ".join(map(shlex.quote, args[2:])))

    def tool(self, args, password, inject=None):
        """Runs the tool (`args[1]` is a path on the drive) under an audit of
        every path it changes."""
        c = self.ctx
        strace = ["-f", "-y", "-o", c.audit, "-e", "trace=" + ",".join(faults.MUTATING)]
        if inject:
            strace += ["-e", "inject=%s:signal=SIGKILL:when=%d" % inject]
        self.recipe.append(self.command_line(args, password, inject))
        c.runs += 1
        try:
            result = c.tool.run(c.d, [args[0], os.path.join(self.root, args[1]).rstrip("/"),
                                      *args[2:]], strace, password=password)
        except subprocess.TimeoutExpired:
            raise self.violation("%s still ran after two minutes" % args[0])
        if (result.killed and not inject) or result.rc not in (-9, 137, 0, 1, 3):
            raise self.violation("%s ended with %d: %s" % (args[0], result.rc, result.err.strip()))
        outside = faults.writes_outside(c.audit, (self.root, c.d.appdata, "/dev/", "/proc/"))
        if outside:
            raise self.violation("%s wrote outside the drive: %s" % (args[0], outside[:3]))
        return result

    def hostile(self):
        return bool(self.planted or self.bind or self.full)

    def operate(self, args, password, expect, effect, inject=None):
        """Runs one operation: `expect` is "done", "refused" or "either" (on a
        hostile drive "done" becomes "either"); `effect` changes the model."""
        if self.hostile() and expect == "done":
            expect = "either"
        result = self.tool(args, password, inject)
        if result.killed:
            self.pending = (args, password, expect, effect)
            return
        said = (result.out + result.err).strip()
        if expect == "done" and not result.done:
            raise self.violation("%s failed: %s" % (args[0], said))
        if expect == "refused" and result.done:
            raise self.violation("%s took a password it must not: %s" % (args[0], said))
        if result.done:
            effect()
            self.follow_renames(said)

    def follow_renames(self, said):
        """An entry brought back where a new one took its place comes back under
        another name, which the message names: the model follows it there."""
        actual = content.manifest(self.root)[0]
        extra = [p for p in actual if p not in self.content]
        for gone in sorted(p for p in self.content if p not in actual):
            if os.path.dirname(gone) not in actual and os.path.dirname(gone):
                continue
            for new in extra:
                if os.path.dirname(new) != os.path.dirname(gone) or \
                        os.path.basename(new) not in said:
                    continue
                moved = {p: d for p, d in self.content.items() if below(p, gone)}
                if all(actual.get(new + p[len(gone):]) == d for p, d in moved.items()):
                    for p, d in moved.items():
                        del self.content[p]
                        self.content[new + p[len(gone):]] = d
                    break

    def nested(self, rel):
        """True when `rel` holds, lies in or is a locked or disguised item, as the
        drive compares names: on one that ignores case, names that differ only in
        case are the same."""
        fold = (lambda p: p.lower()) if self.ctx.d.fs in ("exfat", "ntfs") else (lambda p: p)
        return any(below(fold(rel), fold(i)) or below(fold(i), fold(rel))
                   for i in list(self.locked) + list(self.disguised))

    def item_path(self, item):
        """What names a locked item to the tool: its marker, else its place."""
        return self.locked[item][1] or item

    # --- the person's own changes ------------------------------------------
    def note(self, line):
        self.recipe.append(line)

    def described(self, rel):
        return {p: d for p, d in content.manifest(self.root)[0].items() if below(p, rel)}

    @precondition(lambda self: self.pending is None)
    @rule(kind=st.sampled_from(["file", "folder", "big file", "link outside",
                                "relative link", "pipe"]),
          parent=st.integers(0, 20), name=st.sampled_from(NAMES))
    def create(self, kind, parent, name):
        folders = [""] + [f for f in self.visible("d") if self.own_place(f)]
        rel = os.path.join(folders[parent % len(folders)], name)
        path = os.path.join(self.root, rel)
        if rel.split("/")[0] in PROGRAM_TOP | {".hidden"} or rel in self.content or \
                os.path.lexists(path):
            return  # a name the program keeps, one the vault holds for the person, or taken
        self.counter += 1
        try:
            if kind == "folder":
                os.mkdir(path)
                line = "mkdir %s" % q(rel)
            elif kind == "link outside":
                os.symlink(self.ctx.canary, path)
                line = 'ln -s "$CANARY" %s' % q(rel)
            elif kind == "relative link":
                os.symlink("../" + name, path)
                line = "ln -s %s %s" % (shlex.quote("../" + name), q(rel))
            elif kind == "pipe":
                os.mkfifo(path)
                line = "mkfifo %s" % q(rel)
            elif kind == "big file":
                with open(path, "xb") as f:
                    f.write(b"\0" * (3 << 20))
                line = "head -c %d /dev/zero > %s" % (3 << 20, q(rel))
            else:
                with open(path, "xb") as f:
                    f.write(b"content %d" % self.counter)
                line = "printf 'content %d' > %s" % (self.counter, q(rel))
        except OSError:
            # A name this file system refuses, or a full drive: nothing is left.
            if os.path.isdir(path) and not os.path.islink(path):
                os.rmdir(path)
            elif os.path.lexists(path):
                os.remove(path)
            return
        self.note(line)
        self.mirrors.discard(rel)
        self.content.update(self.described(rel))

    @precondition(lambda self: self.pending is None)
    @rule(entry=st.integers(0, 50), name=st.sampled_from(NAMES), into=st.integers(0, 20),
          move=st.booleans())
    def rename(self, entry, name, into, move):
        entries = [e for e in self.visible() if self.own_place(e) and e != "filler.bin"]
        if not entries:
            return
        rel = entries[entry % len(entries)]
        folders = [""] + [f for f in self.visible("d") if self.own_place(f) and
                          not below(f, rel)]
        new = os.path.join(folders[into % len(folders)] if move else os.path.dirname(rel), name)
        target = os.path.join(self.root, new)
        if new.split("/")[0] in PROGRAM_TOP | {".hidden"} or os.path.lexists(target) or \
                new in self.content:
            return
        try:
            os.rename(os.path.join(self.root, rel), target)
        except OSError:
            return
        self.note("mv -T -n %s %s" % (q(rel), q(new)))
        self.moved(rel, new)

    def moved(self, rel, new):
        """`rel` now is `new` (None: gone): what is in sight moves with it, and
        so do markers and disguised folders; locked items stay in the vault."""
        for p in [p for p in self.content if below(p, rel) and not self.hidden(p)]:
            d = self.content.pop(p)
            if new is not None:
                self.content[new + p[len(rel):]] = d
        for item, lock in self.locked.items():
            if lock[1] and below(lock[1], rel):
                lock[1] = None if new is None else new + lock[1][len(rel):]
        for folder in [f for f in self.disguised if below(f, rel)]:
            entry = self.disguised.pop(folder)
            entry[2] = None  # the record names a place the folder left
            if new is not None:
                self.disguised[new + folder[len(rel):]] = entry
        self.keep_mirrors()

    @precondition(lambda self: self.pending is None)
    @rule(entry=st.integers(0, 50))
    def delete(self, entry):
        # The filler goes with make_room, which knows the drive has room again.
        entries = [e for e in self.visible() if self.own_place(e) and e != "filler.bin" and
                   not any(below(f, e) for f in self.disguised)]
        if not entries:
            return
        rel = entries[entry % len(entries)]
        path = os.path.join(self.root, rel)
        try:
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        except OSError:
            return
        self.note("rm -rf %s" % q(rel))
        self.moved(rel, None)

    # --- the program's operations ------------------------------------------
    @precondition(lambda self: self.pending is None)
    @rule(password=st.sampled_from(PASSWORDS), kill=KILLS)
    def protect(self, password, kill):
        def effect():
            self.protected = password
            self.protect_records.add(self.root)
            self.vaulted = {p.split("/")[0] for p in list(self.content) + self.markers()
                            if not self.hidden(p)} - {".hidden"}
        ordinary = not self.locked and not self.disguised
        expect = "refused" if self.protected is not None else "done" if ordinary else "either"
        self.operate(["protect", ""], password, expect, effect, kill)

    @precondition(lambda self: self.pending is None)
    @rule(choice=CHOICES, kill=KILLS)
    def unprotect(self, choice, kill):
        right = self.protected or PASSWORDS[0]
        password = self.password_of(choice, right)

        def effect():
            self.protected = None
            self.vaulted = set()
            self.protect_records.discard(self.root)
        expect = "done" if self.protected is not None and password == right else "refused"
        self.operate(["unprotect", ""], password, expect, effect, kill)

    @precondition(lambda self: self.pending is None)
    @rule(entry=st.integers(0, 50), marker=st.booleans(), password=st.sampled_from(PASSWORDS),
          kill=KILLS)
    def lock(self, entry, marker, password, kill):
        entries = [e for e in self.visible() if self.own_place(e)]
        if not entries:
            return
        rel = entries[entry % len(entries)]

        def effect():
            self.locked[rel] = [password, rel + ".kvlt" if marker else None,
                                os.path.join(self.root, rel)]
        nested = self.nested(rel)
        # A marker's name is the item's and ".kvlt": past 255 bytes no file system holds it.
        no_marker_name = marker and len(os.path.basename(rel).encode()) + 5 > 255
        expect = "refused" if no_marker_name else "either" if nested or \
            self.content[rel][0] not in "fd" or self.protected is not None else "done"
        self.operate(["lock", rel] + ([] if marker else ["--no-marker"]), password, expect,
                     effect, kill)

    @precondition(lambda self: self.pending is None and self.locked)
    @rule(item=st.integers(0, 20), choice=CHOICES, kill=KILLS)
    def unlock(self, item, choice, kill):
        rel = sorted(self.locked)[item % len(self.locked)]
        right, marker, _ = self.locked[rel]
        password = self.password_of(choice, right)

        def effect():
            del self.locked[rel]
            self.mirrors -= {m for m in self.mirrors if below(rel, m)}
        marker_in_place = marker in (None, rel + ".kvlt")
        expect = "refused" if password != right else \
            "done" if self.reachable(rel) and marker_in_place else "either"
        self.operate(["unlock", self.on_disk(self.item_path(rel))], password, expect, effect,
                     kill)

    @precondition(lambda self: self.pending is None)
    @rule(entry=st.integers(0, 50), as_type=st.sampled_from(TYPES),
          password=st.sampled_from(PASSWORDS), kill=KILLS)
    def disguise(self, entry, as_type, password, kill):
        folders = [f for f in self.visible("d") if self.own_place(f) and
                   not any(below(i, f) for i in list(self.locked) + list(self.disguised))]
        if not folders:
            return
        rel = folders[entry % len(folders)]

        def effect():
            parent = os.path.join(self.root, os.path.dirname(rel))
            start = os.path.basename(rel) + ".{"
            name = next((n for n in os.listdir(parent) if n.startswith(start)), None)
            if name is None:
                raise self.violation("disguise said done, and %s has no new name" % rel)
            self.disguised[rel] = [password, name, os.path.join(self.root, rel)]
        # A disguised folder's path goes into a list whose fields a semicolon separates.
        expect = "refused" if ";" in rel else "either" if self.protected is not None or \
            self.nested(rel) else "done"
        self.operate(["disguise", rel, "--as", as_type], password, expect, effect, kill)

    @precondition(lambda self: self.pending is None and self.disguised)
    @rule(item=st.integers(0, 20), choice=CHOICES, kill=KILLS)
    def restore(self, item, choice, kill):
        rel = sorted(self.disguised)[item % len(self.disguised)]
        right = self.disguised[rel][0]
        password = self.password_of(choice, right)

        def effect():
            del self.disguised[rel]
        moved = self.disguised[rel][2] is None
        expect = "refused" if password != right else \
            "done" if not self.hidden(rel) and not moved else "either"
        self.operate(["restore", self.on_disk(rel)], password, expect, effect, kill)

    @precondition(lambda self: self.pending is None and "passwd" in self.ctx.commands and (
        self.protected is not None or self.locked or self.disguised))
    @rule(which=st.integers(0, 20), choice=st.sampled_from(["right", "wrong", "other"]),
          new=st.sampled_from(PASSWORDS))
    def passwd(self, which, choice, new):
        targets = [None] if self.protected is not None else []
        targets += sorted(self.locked) + [("disguised", f) for f in sorted(self.disguised)]
        target = targets[which % len(targets)]
        if target is None:
            entry, path = None, ""
        elif isinstance(target, tuple):
            entry, path = self.disguised[target[1]], self.on_disk(target[1])
        else:
            entry, path = self.locked[target], self.on_disk(self.item_path(target))
        right = self.protected if entry is None else entry[0]
        password = self.password_of(choice, right)

        def effect():
            if entry is None:
                self.protected = new
            else:
                entry[0] = new
        expect = "refused" if password != right else "either"
        self.operate(["passwd", path], password + "\n" + new, expect, effect)

    @precondition(lambda self: self.pending is not None)
    @rule()
    def run_again(self):
        """A killed run, run again, finishes what it began: it succeeds, or it is
        refused because the killed run had already done everything (or, for a
        refused run, nothing)."""
        args, password, expect, effect = self.pending
        self.pending = None
        result = self.tool(args, password)
        if result.done:
            effect()
            return
        if expect == "refused":
            return  # the invariants check that nothing changed
        saved = (dict(self.content), set(self.mirrors), self.protected, set(self.vaulted),
                 {k: list(v) for k, v in self.locked.items()},
                 {k: list(v) for k, v in self.disguised.items()}, set(self.protect_records))
        # Whether the killed run took effect: an effect that finds nothing of it (a
        # disguise without its new name) did not; what the drive shows cannot tell
        # whether a hidden item was touched, and status decides that.
        try:
            effect()
            took = self.expected_view() == self.actual_view() and not self.status_mismatch()
        except Violation:
            took = False
        if not took:
            (self.content, self.mirrors, self.protected, self.vaulted, self.locked,
             self.disguised, self.protect_records) = saved
            if expect == "done":
                raise self.violation("%s, run again after a kill, failed and did not finish: %s"
                                % (args[0], (result.out + result.err).strip()))

    @precondition(lambda self: self.pending is None)
    @rule(first=st.integers(0, 50), second=st.integers(0, 50),
          password=st.sampled_from(PASSWORDS))
    def two_at_once(self, first, second, password):
        """Two copies of the tool lock two entries at once: each that says done
        has locked its entry, with its own password."""
        entries = [e for e in self.visible() if self.own_place(e) and
                   self.content[e][0] in "fd" and not any(
                       below(e, i) or below(i, e) for i in list(self.locked) + list(self.disguised))]
        if len(entries) < 2:
            return
        a = entries[first % len(entries)]
        others = [e for e in entries if not below(e, a) and not below(a, e)]
        if not others:
            return
        runs = [(a, password), (others[second % len(others)], self.password_of("other", password))]
        c = self.ctx
        results = c.tool.run_together(c.d, [
            (["lock", os.path.join(self.root, rel), "--no-marker"], (), pw) for rel, pw in runs])
        self.note(" & ".join(self.command_line(["lock", rel, "--no-marker"], pw)
                             for rel, pw in runs) + "; wait")
        c.runs += 2
        for (rel, pw), result in zip(runs, results):
            if result.rc not in (0, 1, 3) or not (
                    result.done or self.hostile() or self.protected is not None):
                raise self.violation("a lock beside another ended with %d: %s"
                                % (result.rc, (result.out + result.err).strip()))
            if result.done:
                self.locked[rel] = [pw, None, os.path.join(self.root, rel)]

    # --- the hostile drive -------------------------------------------------
    @precondition(lambda self: self.pending is None and not self.planted)
    @rule(place=st.sampled_from(PLANT_PLACES), kind=st.sampled_from(PLANTS))
    def plant(self, place, kind):
        path = os.path.join(self.root, place)
        if os.path.lexists(path):
            return
        try:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if kind == "pipe":
                os.mkfifo(path)
                line = "mkfifo %s" % q(place)
            elif kind == "folder":
                os.mkdir(path)
                line = "mkdir %s" % q(place)
            elif kind == "8 GB sparse file":
                with open(path, "wb") as f:
                    f.truncate(8 << 30)
                line = "truncate -s 8G %s" % q(place)
            elif kind == "link to /dev/zero":
                os.symlink("/dev/zero", path)
                line = "ln -s /dev/zero %s" % q(place)
            else:
                os.symlink(self.ctx.canary, path)
                line = 'ln -s "$CANARY" %s' % q(place)
        except OSError:
            return
        self.note("mkdir -p %s; %s" % (q(os.path.dirname(place)), line))
        self.planted.append(place)

    @precondition(lambda self: self.pending is None and self.planted)
    @rule()
    def take_plant_away(self):
        for place in self.planted:
            path = os.path.join(self.root, place)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            elif os.path.lexists(path):
                os.remove(path)
            self.note("rm -rf %s" % q(place))
        self.planted = []

    @precondition(lambda self: self.pending is None and self.bind is None)
    @rule(source=st.integers(0, 20), at=st.integers(0, 20))
    def bind_mount(self, source, at):
        folders = [f for f in self.visible("d") if self.own_place(f)]
        if len(folders) < 2:
            return
        a, b = folders[source % len(folders)], folders[at % len(folders)]
        if below(a, b) or below(b, a):
            return
        subprocess.run(["mount", "--bind", os.path.join(self.root, a),
                        os.path.join(self.root, b)], check=True)
        self.note("mount --bind %s %s" % (q(a), q(b)))
        self.bind = (a, b)

    @precondition(lambda self: self.pending is None and self.bind is not None)
    @rule()
    def unbind(self):
        """The bind mount undone wherever it is now: a folder that holds it may
        have moved into the vault, and the mount with it."""
        for point in mounts_below(self.root):
            subprocess.run(["umount", point], check=True)
            self.note("umount %s" % q(os.path.relpath(point, self.root)))
        self.bind = None

    @precondition(lambda self: self.pending is None and not self.full and
                  "filler.bin" not in self.content)
    @rule()
    def fill_drive(self):
        subprocess.run(["dd", "if=/dev/zero", "of=" + os.path.join(self.root, "filler.bin"),
                        "bs=1M"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.note("dd if=/dev/zero of=%s bs=1M" % q("filler.bin"))
        self.content.update(self.described("filler.bin"))
        self.full = True

    @precondition(lambda self: self.pending is None and self.full)
    @rule()
    def make_room(self):
        if not self.hidden("filler.bin"):
            os.remove(os.path.join(self.root, "filler.bin"))
            del self.content["filler.bin"]
            self.note("rm %s" % q("filler.bin"))
            self.full = False

    @precondition(lambda self: self.pending is None and self.bind is None)
    @rule()
    def remount_elsewhere(self):
        """The drive unplugged and plugged in again at another place."""
        c = self.ctx
        c.d.unmount()
        c.d.root = c.elsewhere if self.root == c.home else c.home
        c.d.mount()
        self.root = c.d.root
        self.note('umount "$D"; D=%s; mount_drive' % ("$D1" if self.root == c.home else "$D2"))

    # --- what the person expects after every step --------------------------
    @invariant()
    def nothing_lost(self):
        self.ctx.steps += 1
        actual, twice = content.manifest(self.root)
        actual = {p: d for p, d in actual.items() if not self.under_bind(p)}
        expected = {p: d for p, d in self.content.items() if not self.under_bind(p)}
        lost = sorted(p for p, d in expected.items() if actual.get(p) != d)
        extra = sorted(p for p in actual if p not in expected)
        if lost or extra or twice:
            raise self.violation("entries lost or changed %s, more %s, twice %s"
                            % (lost[:5], extra[:5], twice[:5]))

    @invariant()
    def in_sight_as_expected(self):
        if self.pending is None:
            expected, actual = self.expected_view(), self.actual_view()
            if expected != actual:
                raise self.violation("the drive shows %s more and %s less than expected"
                                % (sorted(actual - expected)[:5], sorted(expected - actual)[:5]))

    @invariant()
    def status_agrees(self):
        if self.pending is None:
            mismatch = self.status_mismatch()
            if mismatch:
                raise self.violation(mismatch)

    def status_mismatch(self):
        """How `status` disagrees with the model; None when it agrees."""
        result = self.ctx.tool.run(self.ctx.d, ["status", "--json", self.root])
        try:
            listing = json.loads(result.out)
        except ValueError:
            return "status --json is not JSON: %r" % result.out[:200]
        here = lambda path: below(path, self.root)  # noqa: E731
        locked = {r["path"] for r in listing["locked"] if here(r["path"])}
        disguised = {r["path"] for r in listing["disguised"] if here(r["path"])}
        want = {record for _, _, record in self.locked.values() if here(record)}
        if self.protected is None:
            self.protect_records.discard(self.root)  # status drops a record out of date
        elif self.root in self.protect_records:
            want.add(self.root)
        want_disguised = {record for _, _, record in self.disguised.values()
                          if record and here(record)}
        if listing.get("protected") != (self.protected is not None):
            return "status says %sprotected" % ("" if listing.get("protected") else "not ")
        if locked != want or disguised != want_disguised:
            return "status lists locked %s, disguised %s; expected %s, %s" % (
                sorted(locked), sorted(disguised), sorted(want), sorted(want_disguised))
        return None

    @invariant()
    def nothing_outside_changed(self):
        if content.manifest(self.ctx.canary)[0] != self.canary_before:
            raise self.violation("the folder outside the drive changed")

    def teardown(self):
        c = self.ctx
        unmount_below(self.root)
        if self.root != c.home:
            c.d.unmount()
            c.d.root = c.home
            c.d.mount()


MOUNT = {
    "ext4": 'mkfs.ext4 -q "$IMG"; mount_drive() { mount -o loop "$IMG" "$D"; }',
    "exfat": 'mkfs.exfat -L TEST "$IMG" >/dev/null; LOOP=$(losetup -f --show "$IMG")\n'
             'mount_drive() { mount.exfat-fuse "$LOOP" "$D"; }',
    "ntfs": 'mkfs.ntfs -F -q -L TEST "$IMG"; LOOP=$(losetup -f --show "$IMG")\n'
            'mount_drive() { ntfs-3g "$LOOP" "$D"; }',
}


def start_lines(root):
    """The starting content of the drive at `root` as shell lines."""
    lines = []
    for folder, dirs, files in os.walk(root):
        at = os.path.relpath(folder, root)
        for name in sorted(dirs) + sorted(files):
            rel = os.path.normpath(os.path.join(at, name))
            if rel.split("/")[0] in PROGRAM_TOP:
                continue
            path = os.path.join(root, rel)
            mode = os.lstat(path).st_mode
            if stat.S_ISDIR(mode):
                lines.append("mkdir %s" % q(rel))
            elif stat.S_ISLNK(mode):
                lines.append("ln -s %s %s" % (shlex.quote(os.readlink(path)), q(rel)))
            else:
                with open(path, "rb") as f:
                    data = f.read()
                lines.append("printf %%s %s > %s" % (shlex.quote(data.decode()), q(rel))
                             if len(data) < 80 and data.isascii() else
                             "head -c %d /dev/urandom > %s" % (len(data), q(rel)))
    return lines


def recipe(fs, start, steps):
    """A failing sequence as a script to paste, as root, in the source folder."""
    return "\n".join([
        "# a drive of %s with the starting content" % fs,
        'CLI=${CLI:-build/default/bin/strongroom-cli-sweep}; IMG=$(mktemp); '
        'truncate -s 48M "$IMG"', MOUNT[fs],
        'D1=$(mktemp -d); D2=$(mktemp -d); D=$D1; mount_drive; rm -rf "$D/lost+found"',
        'export XDG_DATA_HOME=$(mktemp -d) CANARY=$(mktemp -d); echo keep > "$CANARY/keep.txt"',
        *start, "# the steps", *steps])


class Figures:
    def __init__(self, seeds):
        self.seeds = seeds
        self.sequences = self.steps = self.runs = self.violations = 0
        self.notes = []

    def line(self, fs):
        return ("[%s] %d sequences of %d steps in all, %d tool runs in them, seeds %s: "
                "%d violations" % (fs, self.sequences, self.steps, self.runs,
                                   ", ".join(map(str, self.seeds)), self.violations))


def run(tool, drive, work, start, seeds, examples, steps):
    """Runs the machine on `drive` for each seed, from the saved state `start`;
    each violation's seed, message and shrunk recipe go into the notes."""
    ctx = Context(tool, drive, work, start)
    DriveMachine.ctx = ctx
    drive.restore(start)
    first = start_lines(drive.root)
    figures = Figures(seeds)
    for seed in seeds:
        recipes = []

        def factory():
            machine = DriveMachine()
            recipes.append(machine.recipe)
            return machine
        use_seed(seed)(factory)
        options = settings(max_examples=examples, stateful_step_count=steps, deadline=None,
                           database=None, verbosity=Verbosity.quiet, print_blob=False,
                           report_multiple_bugs=False,
                           suppress_health_check=list(HealthCheck),
                           phases=[Phase.generate, Phase.shrink])
        try:
            run_state_machine_as_test(factory, settings=options)
        except Exception as e:  # noqa: BLE001 - any failure is a finding, with its recipe
            figures.violations += 1
            what = str(e) if isinstance(e, Violation) else "%s: %s" % (type(e).__name__, e)
            led_there = getattr(e, "steps", None) or (recipes[-1] if recipes else [])
            figures.notes.append("seed %d: %s\n%s" % (seed, what,
                                                        recipe(drive.fs, first, led_there)))
    figures.sequences, figures.steps, figures.runs = ctx.sequences, ctx.steps, ctx.runs
    return figures


def fresh_seeds(count):
    return [int.from_bytes(os.urandom(4), "little") for _ in range(count)]
