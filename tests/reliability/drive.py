"""A real file system in an image, mounted for the test, with the program's
data folder beside it; both can be saved and put back between scenarios."""
import os
import shutil
import subprocess
import time

VAULT = "RECYCLER.BIN1/MICROSOFT-7701091-6666888-16826688/$$$/com8.{21EC2020-3AEA-1069-A2DD-08002B30309D}"
LOCAL = VAULT + "/local"
PASSWORD_FILE = VAULT + "/kvltpwd.ini"
DISGUISE_LIST = ".KestrelVaultExt-disguise"  # the drive's list of disguised folders
RECORDS = "KestrelVaultExt"  # folder of the record files in the data folder


def sh(*args, check=True):
    return subprocess.run(args, check=check, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, text=True)


class Drive:
    """One image of file system `fs` under `work`; `root` is its mount point."""

    def __init__(self, work, fs, size_mb=48, name=None):
        self.work, self.fs, self.size_mb = work, fs, size_mb
        name = name or fs
        self.image = os.path.join(work, name + ".img")
        self.root = os.path.join(work, "mnt-" + name)
        self.appdata = os.path.join(work, "appdata-" + name)
        self.loop = None
        self.fuse_pid = None
        self.roots = {}  # the mount point of each saved state
        self.fingerprints = {}  # what each saved state holds
        os.makedirs(self.root, exist_ok=True)
        os.makedirs(self.appdata, exist_ok=True)

    def format(self):
        if os.path.exists(self.image):
            os.remove(self.image)
        with open(self.image, "wb") as f:
            f.truncate(self.size_mb << 20)
        mkfs = {"ext4": ["mkfs.ext4", "-q"], "exfat": ["mkfs.exfat", "-L", "TEST"],
                "ntfs": ["mkfs.ntfs", "-F", "-q", "-L", "TEST"]}[self.fs]
        sh(*mkfs, self.image)
        self.mount()
        shutil.rmtree(os.path.join(self.root, "lost+found"), ignore_errors=True)

    def mount(self):
        if self.fs == "ext4":
            sh("mount", "-o", "loop", self.image, self.root)
            return
        self.loop = subprocess.run(["losetup", "-f", "--show", self.image], check=True,
                                   capture_output=True, text=True).stdout.strip()
        driver = {"exfat": "mount.exfat-fuse", "ntfs": "ntfs-3g"}[self.fs]
        sh(driver, self.loop, self.root)

    def unmount(self):
        # A FUSE driver may still be finishing the release of the files of a tool
        # that just ended: busy for a moment, so a few tries (2 s in all).
        for attempt in range(20):
            if not os.path.ismount(self.root):
                break
            if sh("umount", self.root, check=attempt == 19).returncode == 0:
                break
            time.sleep(0.1)
        if self.loop:
            sh("losetup", "-d", self.loop, check=False)
            self.loop = None
        # The image is copied over only once no loop device holds it: one lets go
        # when its last user closed it (a FUSE driver ending after the unmount, or
        # the kernel's own clearing), which on a loaded machine can take a while.
        for _ in range(300):
            if not subprocess.run(["losetup", "-j", self.image], capture_output=True,
                                  text=True).stdout.strip():
                break
            time.sleep(0.1)

    def save(self, name):
        """Keeps the image and the data folder as they are now under `name`."""
        self.fingerprints[name] = self.fingerprint()
        self.unmount()
        sh("cp", "--sparse=always", self.image, self.image + "." + name)
        saved = self.appdata + "." + name
        shutil.rmtree(saved, ignore_errors=True)
        sh("cp", "-a", self.appdata, saved)  # owners too: a user's records stay theirs
        self.roots[name] = self.root
        self.mount()

    def restore(self, name):
        """Puts back the state saved as `name`, and checks that every entry of the
        drive and the data folder is as it was saved: a driver or a tool that was
        still writing when the image was copied leaves a mix, and a case started on
        it tests something else."""
        for attempt in range(3):
            self.unmount()
            sh("cp", "--sparse=always", self.image + "." + name, self.image)
            shutil.rmtree(self.appdata, ignore_errors=True)
            sh("cp", "-a", self.appdata + "." + name, self.appdata)
            self.root = self.roots.get(name, self.root)
            self.mount()
            now = self.fingerprint()
            if now == self.fingerprints[name]:
                return
            time.sleep(2 * (attempt + 1))
        differ = sorted(set(now) ^ set(self.fingerprints[name]))
        raise RuntimeError("the drive's state %s cannot be put back: %s" % (name, differ[:5]))

    def fingerprint(self):
        """Every entry of the drive and the data folder: its kind, size, time and
        link target."""
        entries = set()
        for top in (self.root, self.appdata):
            for folder, dirs, files in os.walk(top):
                for entry in dirs + files:
                    path = os.path.join(folder, entry)
                    st = os.lstat(path)
                    entries.add((os.path.relpath(path, os.path.dirname(top)), st.st_mode,
                                 st.st_size if not os.path.isdir(path) else 0, st.st_mtime_ns,
                                 os.readlink(path) if os.path.islink(path) else None))
        return frozenset(entries)

    def move_elsewhere(self):
        """The drive mounted at another place, on a computer with no records of it."""
        self.unmount()
        self.root = os.path.join(self.work, "elsewhere-" + os.path.basename(self.root))
        os.makedirs(self.root, exist_ok=True)
        shutil.rmtree(self.records_folder(), ignore_errors=True)
        self.mount()

    def records_folder(self):
        return os.path.join(self.appdata, RECORDS)


def fill(root, entries=0):
    """The test content: folders, files, an empty folder, a hidden file, non-ASCII
    names, and `entries` more small files for the long sweeps."""
    def write(rel, data):
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    write("docs/a.txt", b"alpha")
    write("docs/sub/blob.bin", os.urandom(70000))
    os.makedirs(os.path.join(root, "empty folder"), exist_ok=True)
    write("notes.txt", b"top")
    write(".hidden", b"dot")
    write("Grüße 密码.txt", b"unicode")
    write("my.data/inner", b"x")
    for i in range(entries):
        write("entry-%03d.txt" % i, b"entry %d" % i)


USER = "strongroom-rel"


def home_drive(work, cli):
    """An ext4 image whose top only root may write, holding the home folder of a
    normal user with the test content; returns (drive, a tool run as that user,
    the home folder relative to the drive)."""
    import faults  # the tool runner; imported here, as it needs nothing of this module
    if subprocess.run(["id", USER], capture_output=True).returncode != 0:
        sh("useradd", "-M", "-d", "/nonexistent", USER)
    os.chmod(work, 0o755)  # the user reaches the mount point through it
    d = Drive(work, "ext4", name="ext4-home")
    try:
        d.format()
    except Exception:
        d.unmount()
        raise
    home_rel = "home/" + USER
    home = os.path.join(d.root, home_rel)
    fill(home)
    with open(os.path.join(home, ".hidden"), "wb") as f:
        f.write(b"mine")
    os.chmod(d.root, 0o755)
    sh("chown", "-R", USER + ":", home, d.appdata)
    d.save("base")
    d.save("filled")
    return d, faults.Tool(cli, work, user=(USER, home)), home_rel
