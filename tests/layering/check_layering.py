#!/usr/bin/env python3
"""Fails, naming file and line, when an include crosses a layer.

- Outside a platform backend (src/framework/backends/<name>, headless excepted) and the GTK
  backend's own tests, nothing includes a backend's header or a GTK, GDK, GLib, WebKit,
  JavaScriptCore or X11 header.
- The framework's core and its command tables include no backend, not even the headless one.
- A backend includes no other backend: only its own headers and what the Linux backends share
  (backends/linux).
- A backend reaches the core through its interface, framework/core/backend/ (backend.hpp: what
  the core asks of it; backend_events.hpp: what it reports): it includes neither of the core's
  records (app_core.hpp, menus/menu_state.hpp) and calls no core:: function. The headless
  backend, the unit tests' own, also builds the application's record for them and plays the
  pages' part (headless.hpp), so it is not held to this.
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
CORE_RECORDS = ("framework/core/app_core.hpp", "framework/core/menus/menu_state.hpp")
CORE_CALL = re.compile(r"\bcore::([a-z_][a-z0-9_]*)\s*\(")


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


def reporting_backend(rel):
    """A platform backend's file, held to reaching the core through its interface."""
    own = BACKEND_FOLDER.match(rel)
    return bool(own) and own.group(1) != "headless"


def backend_core_faults(rel, number, header):
    """A backend includes none of the core's records."""
    if not reporting_backend(rel) or header not in CORE_RECORDS:
        return []
    return [f"{rel}:{number}: includes {header}, the core's record; a backend reaches the core through"
            " framework/core/backend/"]


def backend_call_faults(rel, number, line):
    """A backend calls the core only through the backend interface's report:: functions."""
    if not reporting_backend(rel):
        return []
    code = line.split("//", 1)[0]
    return [f"{rel}:{number}: calls core::{name}; a backend reports through framework/core/backend/backend_events.hpp"
            for name in CORE_CALL.findall(code)]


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
                faults += backend_call_faults(rel, number, line)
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
                faults += backend_core_faults(rel, number, header)
    for fault in faults:
        print(fault)
    if not any((ROOT / "src" / "framework" / "core").glob("*.cpp")):
        faults.append("src/framework/core has no sources: wrong root?")
        print(faults[-1])
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
