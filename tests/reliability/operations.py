"""The operations under test, each with its inverse, the state it starts from,
and the test of whether the drive is wholly in one state or the other.
With strict=False a state test asks only where the data is: a run that took
effect and warned that a later step failed (a record, the vault's tidying) may
leave those behind."""
import json
import os

from drive import DISGUISE_LIST, LOCAL, PASSWORD_FILE
from faults import NEW_PASSWORD, PASSWORD
from sweep import VERIFIER

ITEM = "docs"
DEEP_ITEM = "docs/sub/blob.bin"
DISGUISED = ITEM + ".{2227A280-3AEA-1069-A2DE-08002B30309D}"
# What protect leaves on the root of the test content: the ".hidden" list.
KEPT_ON_ROOT = {".hidden"}


def exists(drive, rel):
    return os.path.lexists(os.path.join(drive.root, rel))


def status(tool, drive):
    """The tool's `status --json` (its "locked" and "disguised" lists), or None
    when it cannot be read, which no check may take for "nothing listed"."""
    result = tool.run(drive, ["status", "--json"])
    try:
        listing = json.loads(result.out)
        return listing if isinstance(listing.get("locked"), list) and \
            isinstance(listing.get("disguised"), list) else None
    except (ValueError, AttributeError):
        return None


def listed(tool, drive, kind, item=ITEM):
    """Whether the tool's status lists `item` under `kind`; None when the status
    cannot be read."""
    listing = status(tool, drive)
    path = os.path.join(drive.root, item)
    return None if listing is None else any(r["path"] == path for r in listing[kind])


def protection(tool, drive, baseline, strict=True):
    moved = {p.split("/")[0] for p in baseline} - KEPT_ON_ROOT
    in_vault = {n for n in moved if exists(drive, LOCAL + "/" + n)}
    at_root = {n for n in moved if exists(drive, n)}
    if in_vault == moved and not at_root and exists(drive, PASSWORD_FILE):
        return "protected"
    if at_root == moved and not in_vault and not (strict and exists(drive, "RECYCLER.BIN1")):
        return "unprotected"
    return "mixed (%d in vault, %d on root)" % (len(in_vault), len(at_root))


def locking_of(item, vault_root=""):
    """The state test of a lock of `item`, whose vault lies in `vault_root` (the
    drive's top, or a user's home folder on a file system the user may not write)."""
    def locking(tool, drive, baseline, strict=True):
        in_vault = exists(drive, os.path.join(vault_root, LOCAL, os.path.relpath(item, vault_root or ".")))
        at_root = exists(drive, item)
        recorded = listed(tool, drive, "locked", item)
        if recorded is None:
            return "status unreadable"
        if in_vault and not at_root and (recorded or not strict):
            return "locked"
        if at_root and not in_vault and not (recorded and strict):
            return "unlocked"
        return "mixed (vault %s, place %s, record %s)" % (in_vault, at_root, recorded)
    return locking


def disguise_line(drive):
    """Whether the drive's own list of disguised folders names the test folder."""
    try:
        with open(os.path.join(drive.root, DISGUISE_LIST), "rb") as f:
            return DISGUISED in f.read().decode("utf-16-le", "replace")
    except OSError:
        return False


def disguising(tool, drive, baseline, strict=True):
    """The drive decides: the folder under its disguised name and named in the
    drive's list is disguised (this computer's record only lists it)."""
    hidden, plain = exists(drive, DISGUISED), exists(drive, ITEM)
    line = disguise_line(drive)
    recorded = listed(tool, drive, "disguised")
    if recorded is None:
        return "status unreadable"
    if hidden and not plain and line:
        return "disguised"
    if plain and not hidden and not (strict and (line or recorded)):
        return "restored"
    return "mixed (disguised %s, plain %s, line %s, record %s)" % (hidden, plain, line, recorded)


class PasswordLine:
    """The state of a password change, read from the line file (`file`, relative
    to the drive) that holds the entry `rel` ("" for the drive itself): the lines
    the setup left ("old line": the old password opens it), or one whole verifier
    in their place ("new line": a change wrote it). Nothing else is a state a
    change may leave: no line, a torn one, or old and new lines side by side."""

    def __init__(self, file, rel):
        self.file, self.rel = file, rel
        self.old = None

    def values(self, drive):
        key = drive.root + "//" + self.rel
        try:
            with open(os.path.join(drive.root, self.file), "rb") as f:
                text = f.read().decode("utf-16-le", "replace").lstrip("\ufeff")
        except OSError:
            return []
        lines = [line.rpartition(";") for line in text.split("\r\n") if ";" in line]
        return [value for k, _, value in lines if k == key]

    def remember(self, drive):
        self.old = self.values(drive)

    def __call__(self, tool, drive, baseline, strict=True):
        values = self.values(drive)
        if values == self.old:
            return "old line"
        if len(values) == 1 and VERIFIER.fullmatch(values[0]):
            return "new line"
        return "mixed (%s)" % values


class Operation:
    """`elsewhere`: after its setup, the drive is mounted at another place on a
    computer with no records of it, where the operation then runs. `password`
    and `inverse_password` are what each direction reads from standard input."""

    def __init__(self, name, forward, inverse, setup, state, done, undone, elsewhere=False,
                 password=PASSWORD, inverse_password=PASSWORD):
        self.name, self.setup, self.state = name, setup, state
        self._forward, self._inverse = forward, inverse
        self.done, self.undone = done, undone
        self.elsewhere = elsewhere
        self.password, self.inverse_password = password, inverse_password

    def prepare(self, drive):
        """Called once the setup ran: a state that compares with it remembers it."""
        if hasattr(self.state, "remember"):
            self.state.remember(drive)

    def forward(self, drive):
        return [a.replace("ROOT", drive.root) for a in self._forward]

    def inverse(self, drive):
        return [a.replace("ROOT", drive.root) for a in self._inverse]


PROTECT = ["protect", "ROOT"]
UNPROTECT = ["unprotect", "ROOT"]
LOCK = ["lock", "ROOT/" + ITEM]
UNLOCK = ["unlock", "ROOT/" + ITEM]
LOCK_DEEP = ["lock", "ROOT/" + DEEP_ITEM]
UNLOCK_DEEP = ["unlock", "ROOT/" + DEEP_ITEM]
DISGUISE = ["disguise", "ROOT/" + ITEM, "--as", "printers"]
RESTORE = ["restore", "ROOT/" + ITEM]

OPERATIONS = [
    Operation("protect", PROTECT, UNPROTECT, [], protection, "protected", "unprotected"),
    Operation("unprotect", UNPROTECT, PROTECT, [PROTECT], protection, "unprotected",
              "protected"),
    Operation("lock", LOCK, UNLOCK, [], locking_of(ITEM), "locked", "unlocked"),
    Operation("unlock", UNLOCK, LOCK, [LOCK], locking_of(ITEM), "unlocked", "locked"),
    Operation("unlock deep item", UNLOCK_DEEP, LOCK_DEEP, [LOCK_DEEP], locking_of(DEEP_ITEM),
              "unlocked", "locked"),
    Operation("disguise", DISGUISE, RESTORE, [], disguising, "disguised", "restored"),
    Operation("restore", RESTORE, DISGUISE, [DISGUISE], disguising, "restored", "disguised"),
    Operation("restore after a remount", RESTORE, DISGUISE, [DISGUISE], disguising, "restored",
              "disguised", elsewhere=True),
] + [
    # The current password, then the new one; back again for the inverse.
    Operation(name, ["passwd", path], ["passwd", path], [setup], PasswordLine(file, rel),
              "new line", "old line", password=PASSWORD + "\n" + NEW_PASSWORD,
              inverse_password=NEW_PASSWORD + "\n" + PASSWORD)
    for name, path, setup, file, rel in [
        ("new password of a protected drive", "ROOT", PROTECT, PASSWORD_FILE, ""),
        ("new password of a locked item", "ROOT/" + ITEM, LOCK, PASSWORD_FILE, ITEM),
        ("new password of a disguised folder", "ROOT/" + ITEM, DISGUISE, DISGUISE_LIST,
         DISGUISED),
    ]
]


def home_operations(home):
    """Lock and unlock, shallow and deep, of items in a user's home folder `home`
    (relative to the drive), whose vault is in that folder."""
    item, deep = home + "/" + ITEM, home + "/" + DEEP_ITEM
    lock, unlock = ["lock", "ROOT/" + item], ["unlock", "ROOT/" + item]
    lock_deep, unlock_deep = ["lock", "ROOT/" + deep], ["unlock", "ROOT/" + deep]
    return [
        Operation("home lock", lock, unlock, [], locking_of(item, home), "locked", "unlocked"),
        Operation("home unlock", unlock, lock, [lock], locking_of(item, home), "unlocked",
                  "locked"),
        Operation("home unlock deep item", unlock_deep, lock_deep, [lock_deep],
                  locking_of(deep, home), "unlocked", "locked"),
    ]
