"""The passwords must not appear in any file the tool wrote, any output, the
image's raw bytes or the command lines."""
import os

from faults import NEW_PASSWORD, PASSWORD

FORMS = [form for p in (PASSWORD, NEW_PASSWORD) for form in (p.encode(), p.encode("utf-16-le"))]


def files_holding(folder):
    found = []
    for base, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(base, name)
            try:
                with open(path, "rb") as f:
                    data = f.read()
            except OSError:
                continue
            if any(form in data for form in FORMS):
                found.append(path)
    return found


def leaks(tools, drives, work):
    """Every place a password was found."""
    found = [p for p in files_holding(work) if not p.endswith(".py")]
    outputs = [out for tool in tools for out in tool.outputs]
    found += ["output of run %d" % i for i, out in enumerate(outputs)
              if PASSWORD in out or NEW_PASSWORD in out]
    for drive in drives:
        found += files_holding(drive.root)
    return found
