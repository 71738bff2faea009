#!/usr/bin/env python3
"""The layering check on small planted trees: a clean tree passes, and each rule fails, naming the
file and line, on one include that breaks it."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_layering.py")

# A tree that keeps every rule: the core, the API, a GTK backend with the shared part, the shell.
CLEAN = {
    "src/base/result.hpp": "",
    "src/url/url.hpp": '#include "base/result.hpp"\n',
    "src/framework/api/app.hpp": '#include <string>\n#include <nlohmann/json.hpp>\n'
                                 '#include "framework/api/context.hpp"\n#include "base/result.hpp"\n'
                                 '#include "url/url.hpp"\n',
    "src/framework/api/context.hpp": '#include "base/result.hpp"\n',
    "src/framework/core/app.cpp": '#include "framework/api/app.hpp"\n#include "framework/core/backend.hpp"\n',
    "src/framework/core/backend.hpp": '#include "framework/api/app.hpp"\n',
    "src/framework/backends/gtk/CMakeLists.txt": "include(../gtk_shared/gtk_shared.cmake)\n",
    "src/framework/backends/gtk/gtk_backend.hpp": '#include <gtk/gtk.h>\n#include "framework/core/backend.hpp"\n',
    "src/framework/backends/gtk/app.cpp": '#include "framework/backends/gtk/gtk_backend.hpp"\n'
                                          '#include "framework/backends/gtk_shared/shared.hpp"\n'
                                          '#include "framework/backends/linux/tasks.hpp"\n',
    "src/framework/backends/gtk_shared/shared.hpp": '#include "gtk_backend.hpp"\n',
    "src/framework/backends/linux/tasks.hpp": '#include <glib.h>\n',
    "src/framework/backends/other/CMakeLists.txt": "",
    "src/framework/backends/other/other.cpp": '#include "framework/core/backend.hpp"\n',
    "src/shell/run.cpp": '#include "framework/api/app.hpp"\n#include "shell/run.hpp"\n#include "url/url.hpp"\n',
    "src/shell/run.hpp": "",
    "src/fn_key/listen.cpp": '#include "framework/api/app.hpp"\n',
    "src/main.cpp": '#include "framework/api/app.hpp"\n#include "shell/run.hpp"\n',
}

# (case, file, the line planted at its end, what the fault names)
PLANTED = [
    ("platform_header_in_the_core", "src/framework/core/app.cpp", "#include <gtk/gtk.h>", "only the GTK backend"),
    ("backend_header_in_the_shell", "src/shell/run.cpp", '#include "framework/backends/gtk/gtk_backend.hpp"',
     "only the GTK backend"),
    ("core_includes_a_backend", "src/framework/core/app.cpp", '#include "framework/backends/headless/headless.hpp"',
     "the core includes no backend"),
    ("backend_includes_another", "src/framework/backends/other/other.cpp",
     '#include "framework/backends/gtk/gtk_backend.hpp"', "another backend's header"),
    ("shared_part_names_a_backend_by_path", "src/framework/backends/gtk_shared/shared.hpp",
     '#include "framework/backends/gtk/gtk_backend.hpp"', "by path"),
    ("shared_part_names_what_no_backend_has", "src/framework/backends/gtk_shared/shared.hpp",
     '#include "missing_part.hpp"', "not every GTK backend provides"),
    ("url_includes_the_framework", "src/url/url.hpp", '#include "framework/api/app.hpp"',
     "builds without the framework"),
    ("api_includes_the_core", "src/framework/api/app.hpp", '#include "framework/core/backend.hpp"',
     "the API includes only"),
    ("api_includes_the_shell", "src/framework/api/context.hpp", '#include "shell/run.hpp"', "the API includes only"),
    ("api_includes_the_core_in_angle_brackets", "src/framework/api/app.hpp", "#include <framework/core/backend.hpp>",
     "the API includes only"),
    ("shell_includes_the_core", "src/shell/run.cpp", '#include "framework/core/backend.hpp"',
     "the shell includes only the framework's API"),
    ("fn_key_includes_the_core", "src/fn_key/listen.cpp", '#include "framework/core/app.cpp"',
     "the shell includes only the framework's API"),
    ("main_includes_the_core", "src/main.cpp", '#include "framework/core/backend.hpp"',
     "the shell includes only the framework's API"),
]


def plant(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def check(root):
    return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)


class PlantedFaults(unittest.TestCase):
    def test_the_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(pathlib.Path(folder), CLEAN)
            result = check(folder)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_rule_fails_on_its_fault(self):
        for case, file, line, named in PLANTED:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, CLEAN)
                text = CLEAN[file]
                plant(root, {file: text + line + "\n"})
                result = check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                where = f"{file}:{text.count(chr(10)) + 1}: "
                faults = result.stdout.splitlines()
                self.assertTrue(any(f.startswith(where) and named in f for f in faults),
                                f"expected a fault at {where} naming {named!r}, got: {faults}")


if __name__ == "__main__":
    unittest.main()
