"""What a drive holds for the user, wherever the program has put it: a manifest
of paths and content hashes with the vault and disguise names taken off, so the
same content gives the same manifest protected, locked, disguised or not."""
import hashlib
import os
import re

from drive import DISGUISE_LIST, LOCAL, PASSWORD_FILE, VAULT

DISGUISE_SUFFIX = re.compile(r"\.\{[0-9A-F-]{36}\}$")
PROGRAM_TOP = {"ZUDUzurede-Readme.txt", "desktop.ini", ".hidden.strongroom"}
# The drive's list of disguised folders and its twin, which a protect moves with
# the rest of the top.
DISGUISE_LISTS = {DISGUISE_LIST, DISGUISE_LIST + ".new"}
HIDDEN_NAMES = {b"RECYCLER.BIN1", b"desktop.ini"}
VAULT_FILES = {PASSWORD_FILE, VAULT + "/kvltpwd.tmp", VAULT + "/kvltmove.lst",
               VAULT + "/kvltmove.tmp", "RECYCLER.BIN1/desktop.ini"}


def describe(path, rel):
    if os.path.islink(path):
        return "l " + os.readlink(path)
    if os.path.isdir(path):
        return "d"
    if not os.path.isfile(path):
        return "o"  # a pipe, a socket or a device: what it is, not what it holds
    with open(path, "rb") as f:
        data = f.read()
    if os.path.basename(rel) == ".hidden":
        # The program lists the names it hides on the root here for Linux file
        # managers; the user's own lines are what must survive.
        data = b"\n".join(line for line in data.rstrip(b"\n").split(b"\n")
                          if line not in HIDDEN_NAMES)
    return "f " + hashlib.sha256(data).hexdigest()


def user_path(rel):
    """The path the user knows for `rel`, or None for the program's own files. A
    vault below the top is a home folder's (on a file system whose top the user may
    not write), and is read like the drive's own."""
    parts = rel.split("/")
    if "RECYCLER.BIN1" in parts[1:]:
        at = parts.index("RECYCLER.BIN1")
        inner = user_path("/".join(parts[at:]))
        return None if inner is None else "/".join(parts[:at] + [inner])
    top = parts[0]
    if top == "KestrelVaultExt" or rel in PROGRAM_TOP | DISGUISE_LISTS or rel in VAULT_FILES:
        return None
    if rel.endswith(".kvlt"):
        return None  # a lock's marker
    if rel.startswith(LOCAL + "/"):
        rel = rel[len(LOCAL) + 1:]
        if rel in PROGRAM_TOP | DISGUISE_LISTS:
            return None
    elif (LOCAL + "/").startswith(rel + "/") or rel.startswith(VAULT + "/"):
        return None
    return "/".join(DISGUISE_SUFFIX.sub("", part) for part in rel.split("/"))


def manifest(root):
    """(entries, duplicates): user path -> description, and user paths seen twice."""
    entries, duplicates = {}, []
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            full = os.path.join(folder, name)
            rel = os.path.relpath(full, root)
            user = user_path(rel)
            if user is None:
                continue
            # A folder on both sides is the vault mirroring a deep item's place;
            # what it holds is counted on its own.
            described = describe(full, rel)
            if user in entries and not (described == entries[user] == "d"):
                duplicates.append(user)
            entries[user] = described
    return entries, duplicates


def compare(before, root):
    """(lost, duplicated): entries missing or changed, and entries extra or twice."""
    after, twice = manifest(root)
    lost = [p for p, d in before.items() if after.get(p) != d]
    extra = [p for p in after if p not in before]
    return lost, extra + twice


def top_level(root):
    return [n for n in os.listdir(root)]
