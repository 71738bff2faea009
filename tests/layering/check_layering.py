#!/usr/bin/env python3
"""Fails, naming file and line, when an include crosses a layer.

- Outside a platform backend (src/framework/backends/<name>, headless excepted) and the GTK
  backend's own tests, nothing includes a backend's header or a GTK, GDK, GLib, WebKit,
  JavaScriptCore or X11 header.
- The framework's core and its command tables include no backend, not even the headless one.
- A backend includes no other backend: only its own headers and what the Linux backends share
  (backends/linux).
- src/url, src/oauth and src/base include nothing of the framework.
- The framework's API is closed: src/framework/api includes only api/ and the foundation
  libraries below the framework (src/base, src/url), nothing of the core or a backend.
- The shell (src/shell, src/fn_key, src/main.cpp) includes of the framework only its API.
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
BACKEND = ["src/framework/backends", "tests/main_loop", "tests/recovery/gtk", "tests/client_certificates/linux", "tests/keys",
           "tests/groups", "tests/panel", "tests/renderer", "tests/e2e"]
NO_FRAMEWORK = ["src/url", "src/oauth", "src/base"]
API = "src/framework/api"
API_MAY_INCLUDE = ("framework/api/", "base/", "url/")
SHELL = ["src/shell", "src/fn_key", "src/main.cpp"]
BACKEND_FOLDER = re.compile(r"^src/framework/backends/([^/]+)/")
BACKEND_HEADER = re.compile(r"^framework/backends/([^/]+)/")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def under(path, folders):
    return any(path == f or path.startswith(f + "/") for f in folders)


def project_header(header):
    """Whether the include names a header of this tree (its first folder is one of src/'s)."""
    first = header.split("/", 1)[0]
    return "/" in header and (ROOT / "src" / first).is_dir()


def api_faults(rel, number, header):
    """The API includes only itself and the foundation libraries."""
    if not under(rel, [API]) or not project_header(header) or header.startswith(API_MAY_INCLUDE):
        return []
    return [f"{rel}:{number}: includes {header}; the API includes only framework/api/, base/ and url/"]


def shell_faults(rel, number, header):
    """The shell sees the framework only through its API."""
    if not under(rel, SHELL) or not header.startswith("framework/") or header.startswith("framework/api/"):
        return []
    return [f"{rel}:{number}: includes {header}; the shell includes only the framework's API (framework/api/)"]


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
                        and under(rel, ["src/framework/core", "src/framework/api"])):
                    faults.append(f"{rel}:{number}: includes {header}; the core includes no backend")
                own = BACKEND_FOLDER.match(rel)
                other = BACKEND_HEADER.match(header)
                if own and other and other.group(1) not in (own.group(1), "linux"):
                    faults.append(f"{rel}:{number}: includes {header}, another backend's header")
                if header.startswith("framework/") and under(rel, NO_FRAMEWORK):
                    faults.append(f"{rel}:{number}: includes {header}; this folder builds without the framework")
                faults += api_faults(rel, number, header)
                faults += shell_faults(rel, number, header)
    for fault in faults:
        print(fault)
    if not any((ROOT / "src" / "framework" / "core").glob("*.cpp")):
        faults.append("src/framework/core has no sources: wrong root?")
        print(faults[-1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
