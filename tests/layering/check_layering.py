#!/usr/bin/env python3
"""Fails, naming file and line, when an include crosses a layer.

- Outside a platform backend (src/framework/backends/<name>, headless excepted) and the GTK
  backend's own tests, nothing includes a backend's header or a GTK, GDK, GLib, WebKit,
  JavaScriptCore or X11 header.
- The framework's core and its command tables include no backend, not even the headless one.
- A backend includes no other backend: only its own headers, what the Linux backends share
  (backends/linux) and, for a GTK backend (one whose CMakeLists compiles backends/gtk_shared),
  what the GTK backends share (backends/gtk_shared).
- backends/gtk_shared includes no backend folder by path, only itself and backends/linux: what a
  GTK backend has of its own it includes by a bare name (e.g. "gtk_backend.hpp"), which every GTK
  backend must provide in its own folder.
- src/url, src/oauth and src/base include nothing of the framework.
- Every header's file name is unique in src/, tests/, bench/ and fuzz/, and every quoted include
  of a file of the tree names one file whatever the include path: it is found next to the
  including file or from src/ (not both, as two files), never only through another folder on
  the include path (header_name_faults).
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
PLATFORM = re.compile(r"^(framework/backends/(?!headless/)|gtk/|gdk/|gdk-pixbuf/|webkit2?/|jsc/|X11/|glib|gio/|gobject/)")
SOURCES = {".c", ".cc", ".cpp", ".h", ".hpp"}

# The GTK backend and the tests that exercise its own files.
BACKEND = ["src/framework/backends", "tests/main_loop", "tests/recovery/gtk", "tests/keys", "tests/groups", "tests/e2e"]
NO_FRAMEWORK = ["src/url", "src/oauth", "src/base"]
BACKEND_FOLDER = re.compile(r"^src/framework/backends/([^/]+)/")
BACKEND_HEADER = re.compile(r"^framework/backends/([^/]+)/")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
BACKENDS = ROOT / "src" / "framework" / "backends"
SHARED = "gtk_shared"


def gtk_backends():
    """The backend folders that compile the shared GTK files into their library."""
    return sorted(cmake.parent.name for cmake in BACKENDS.glob("*/CMakeLists.txt")
                  if cmake.parent.name != SHARED and SHARED in cmake.read_text(errors="replace"))


def allowed_backends(own, gtk):
    if own == SHARED:
        return {SHARED, "linux"}
    return {own, "linux"} | ({SHARED} if own in gtk else set())


def under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


HEADERS = {".h", ".hh", ".hpp"}
TREE = ("src", "tests", "bench", "fuzz")


def header_name_faults(root):
    """Two headers of one file name, and includes that resolve by the include path.

    An include such as "gtk_backend.hpp", found through whichever backend folder is on the
    include path, names a different file in each build: a reader, grep or an IDE cannot tell
    which is meant. Every header name is unique, and a quoted include must be found next to
    the including file or from src/, the tree's one include root.
    """
    faults = []
    files = [f for folder in TREE for f in sorted((root / folder).rglob("*"))
             if f.is_file() and f.suffix in SOURCES]
    by_name = {}
    for file in files:
        if file.suffix in HEADERS:
            by_name.setdefault(file.name, []).append(file.relative_to(root).as_posix())
    for name, paths in sorted(by_name.items()):
        if len(paths) > 1:
            faults.append(f"{paths[0]}: header name {name} also used by {', '.join(paths[1:])};"
                          " every header name is unique in the tree")
    tree_files = [f.relative_to(root).as_posix() for f in files]
    for file in files:
        rel = file.relative_to(root).as_posix()
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            quoted = QUOTED.match(line)
            if not quoted:
                continue
            header = quoted.group(1)
            places = {p.resolve() for p in (file.parent / header, root / "src" / header) if p.is_file()}
            if len(places) > 1:
                found = ", ".join(sorted(p.relative_to(root).as_posix() for p in places))
                faults.append(f"{rel}:{number}: includes {header}, which is two files ({found}):"
                              " which one depends on the include path")
            elif not places:
                elsewhere = [t for t in tree_files if t.endswith("/" + header)]
                if elsewhere:
                    faults.append(f"{rel}:{number}: includes {header}, found only through the include path"
                                  f" ({', '.join(elsewhere)}): include it by its path from src/")
    return faults


def main():
    faults = header_name_faults(ROOT)
    gtk = gtk_backends()
    for folder in ("src", "tests"):
        for file in sorted((ROOT / folder).rglob("*")):
            if file.suffix not in SOURCES or not file.is_file():
                continue
            rel = file.relative_to(ROOT).as_posix()
            for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                header = match.group(1)
                if PLATFORM.match(header) and not under(rel, BACKEND):
                    faults.append(f"{rel}:{number}: includes {header}, which only the GTK backend may")
                if (header.startswith("framework/backends/")
                        and under(rel, ["src/framework/core", "src/framework/commands", "src/framework/api"])):
                    faults.append(f"{rel}:{number}: includes {header}; the core includes no backend")
                own = BACKEND_FOLDER.match(rel)
                other = BACKEND_HEADER.match(header)
                if own and other and other.group(1) not in allowed_backends(own.group(1), gtk):
                    if own.group(1) == SHARED:
                        faults.append(f"{rel}:{number}: includes {header} by path; a GTK backend's own"
                                      " header is included by the name every GTK backend provides")
                    else:
                        faults.append(f"{rel}:{number}: includes {header}, another backend's header")
                quoted = QUOTED.match(line)
                if (own and own.group(1) == SHARED and quoted
                        and not (file.parent / header).is_file() and not (ROOT / "src" / header).is_file()):
                    missing = [name for name in gtk if not (BACKENDS / name / header).is_file()]
                    if missing or not gtk:
                        faults.append(f"{rel}:{number}: includes {header}, which not every GTK backend"
                                      f" provides (missing in: {', '.join(missing) or 'no GTK backend found'})")
                if header.startswith("framework/") and under(rel, NO_FRAMEWORK):
                    faults.append(f"{rel}:{number}: includes {header}; this folder builds without the framework")
    for fault in faults:
        print(fault)
    if not any((ROOT / "src" / "framework" / "core").glob("*.cpp")):
        faults.append("src/framework/core has no sources: wrong root?")
        print(faults[-1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
