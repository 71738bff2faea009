"""The package that release_build.py made, unpacked once per test module, and what the
repository says it must hold."""

import glob
import json
import os
import subprocess
import tempfile

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

with open(os.path.join(REPO, "config", "kestrin.json"), encoding="utf-8") as f:
    CONFIG = json.load(f)
IDENTIFIER = CONFIG["identifier"]
NAME = CONFIG["package"]["name"]


def run(*command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(command)} exited {done.returncode}:\n"
                             f"{done.stdout}{done.stderr}")
    return done.stdout


def find_deb(build_dir):
    debs = glob.glob(os.path.join(build_dir, "pkg", "*.deb"))
    assert len(debs) == 1, f"expected the one package release_build.py makes in {build_dir}/pkg, found {debs}"
    return debs[0]


class Unpacked:
    """The package's files under a scratch root (dpkg -x), removed by close()."""

    def __init__(self, deb):
        self.deb = deb
        self._scratch = tempfile.TemporaryDirectory(prefix="kestrin-deb-")
        self.root = self._scratch.name
        run("dpkg-deb", "-x", deb, self.root)

    def path(self, name):
        return os.path.join(self.root, name.lstrip("/"))

    def close(self):
        self._scratch.cleanup()


def expand_braces(pattern):
    """`a/{x,y}/b` → ["a/x/b", "a/y/b"]; one level, any number of groups."""
    start = pattern.find("{")
    if start < 0:
        return [pattern]
    end = pattern.index("}", start)
    return [expanded
            for choice in pattern[start + 1:end].split(",")
            for expanded in expand_braces(pattern[:start] + choice + pattern[end + 1:])]


def readme_files():
    """The files that the README says the package installs: the paths in backticks that open each
    item of the list after "installs exactly:" in its section on the Linux package."""
    with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = next(i for i, line in enumerate(lines) if line.rstrip().endswith("installs exactly:"))
    files = []
    for line in lines[start + 1:]:
        if line.startswith("- `"):
            files += expand_braces(line[3:line.index("`", 3)])
        elif line.startswith("  ") or (not line.strip() and not files):
            continue  # an item's second line, or the blank line before the list
        else:
            break
    assert files, "the README lists no files after 'installs exactly:'"
    return files
