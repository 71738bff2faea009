#!/usr/bin/env python3
"""The layering check on small planted trees: a clean tree passes, and each rule fails on one
planted fault. PlantedFaults runs the whole check on a tree and expects the fault at its file and
line; HeaderNames calls the header-name rule (header_name_faults) on its own, and on the real tree."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_layering  # noqa: E402

CHECKER = HERE / "check_layering.py"


def plant(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


# A tree that keeps every rule: the foundation, the API, the core, the GTK backend with the Linux
# layer, another backend, the shell.
CHECK_CLEAN = {
    "src/base/result.hpp": "",
    "src/url/url.hpp": '#include "base/result.hpp"\n',
    "src/framework/api/app.hpp": '#include <string>\n#include <nlohmann/json.hpp>\n'
                                 '#include "framework/api/context.hpp"\n#include "base/result.hpp"\n'
                                 '#include "url/url.hpp"\n',
    "src/framework/api/context.hpp": '#include "base/result.hpp"\n',
    "src/framework/core/app.cpp": '#include "framework/api/app.hpp"\n#include "framework/core/backend/backend.hpp"\n',
    "src/framework/core/backend/backend.hpp": '#include "framework/api/app.hpp"\n',
    "src/framework/core/backend/backend_events.hpp": '#include "framework/core/backend/backend.hpp"\n',
    "src/framework/core/app_core.hpp": '#include "framework/core/backend/backend_events.hpp"\n',
    "src/framework/backends/gtk/CMakeLists.txt": "",
    "src/framework/backends/gtk/gtk_backend.hpp": '#include <gtk/gtk.h>\n#include "framework/core/backend/backend.hpp"\n',
    "src/framework/backends/gtk/app.cpp": '#include "framework/backends/gtk/gtk_backend.hpp"\n'
                                          '#include "framework/backends/linux/tasks.hpp"\n'
                                          '#include "framework/core/backend/backend_events.hpp"\n'
                                          '// core::forget_window(…) is what report::window_gone wraps\n'
                                          'void gone(core::AppCore*, core::DownloadId) { report::window_gone(); }\n',
    # The unit tests' backend builds the application's record and plays the pages' part.
    "src/framework/backends/headless/headless.cpp": '#include "framework/core/app_core.hpp"\n'
                                                    'void make() { core::init_core(); }\n',
    "src/framework/backends/linux/tasks.hpp": '#include <glib.h>\n',
    "src/framework/backends/other/CMakeLists.txt": "",
    "src/framework/backends/other/other.cpp": '#include "framework/core/backend/backend.hpp"\n',
    "src/shell/run.cpp": '#include "framework/api/app.hpp"\n#include "shell/run.hpp"\n#include "url/url.hpp"\n',
    "src/shell/run.hpp": "",
    "src/fn_key/listen.cpp": '#include "framework/api/app.hpp"\n',
    "src/main.cpp": '#include "framework/api/app.hpp"\n#include "shell/run.hpp"\n',
}

# (case, file, the line planted at its end, what the fault names)
CHECK_PLANTED = [
    ("platform_header_in_the_core", "src/framework/core/app.cpp", "#include <gtk/gtk.h>", "only the GTK backend"),
    ("backend_header_in_the_shell", "src/shell/run.cpp", '#include "framework/backends/gtk/gtk_backend.hpp"',
     "only the GTK backend"),
    ("core_includes_a_backend", "src/framework/core/app.cpp", '#include "framework/backends/headless/headless.hpp"',
     "the core includes no backend"),
    ("backend_includes_another", "src/framework/backends/other/other.cpp",
     '#include "framework/backends/gtk/gtk_backend.hpp"', "another backend's header"),
    ("url_includes_the_framework", "src/url/url.hpp", '#include "framework/api/app.hpp"',
     "builds without the framework"),
    ("api_includes_the_core", "src/framework/api/app.hpp", '#include "framework/core/backend/backend.hpp"',
     "the API includes only"),
    ("api_includes_the_shell", "src/framework/api/context.hpp", '#include "shell/run.hpp"', "the API includes only"),
    ("api_includes_the_core_in_angle_brackets", "src/framework/api/app.hpp", "#include <framework/core/backend/backend.hpp>",
     "the API includes only"),
    ("shell_includes_the_core", "src/shell/run.cpp", '#include "framework/core/backend/backend.hpp"',
     "the shell includes only the framework's API"),
    ("fn_key_includes_the_core", "src/fn_key/listen.cpp", '#include "framework/core/app.cpp"',
     "the shell includes only the framework's API"),
    ("main_includes_the_core", "src/main.cpp", '#include "framework/core/backend/backend.hpp"',
     "the shell includes only the framework's API"),
    ("backend_includes_the_cores_record", "src/framework/backends/gtk/app.cpp",
     '#include "framework/core/app_core.hpp"', "the core's record"),
    ("linux_layer_includes_the_menus_record", "src/framework/backends/linux/tasks.hpp",
     '#include "framework/core/menus/menu_state.hpp"', "the core's record"),
    ("backend_calls_the_core_past_its_interface", "src/framework/backends/other/other.cpp",
     "void gone() { core::forget_window(app, label); }", "calls core::forget_window"),
    ("backend_calls_the_core_with_a_space", "src/framework/backends/gtk/app.cpp",
     "auto text = core::no_window_text (label);", "calls core::no_window_text"),
    ("a_bare_name_found_only_through_the_include_path", "src/framework/backends/other/other.cpp",
     '#include "tasks.hpp"', "found only through the include path"),
]


def check(root):
    return subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)


class PlantedFaults(unittest.TestCase):
    def test_the_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            plant(pathlib.Path(folder), CHECK_CLEAN)
            result = check(folder)
            self.assertEqual(result.returncode, 0, result.stdout)

    def test_each_rule_fails_on_its_fault(self):
        for case, file, line, named in CHECK_PLANTED:
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                root = pathlib.Path(folder)
                plant(root, CHECK_CLEAN)
                text = CHECK_CLEAN[file]
                plant(root, {file: text + line + "\n"})
                result = check(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                where = f"{file}:{text.count(chr(10)) + 1}: "
                faults = result.stdout.splitlines()
                self.assertTrue(any(f.startswith(where) and named in f for f in faults),
                                f"expected a fault at {where} naming {named!r}, got: {faults}")


# Every header-name tree starts from this one, which breaks no rule: a header included by its path
# from src/, one included from next to its includer, a system header, and a test's own header.
NAMES_CLEAN = {
    "src/framework/core/window.hpp": "#pragma once\n",
    "src/framework/core/window.cpp": '#include "framework/core/window.hpp"\n#include <string>\n',
    "src/framework/backends/gtk/gtk_backend.hpp": "#pragma once\n",
    "src/framework/backends/gtk/menus.cpp": '#include "framework/backends/gtk/gtk_backend.hpp"\n',
    "tests/shell/headless_app.hpp": "#pragma once\n",
    "tests/shell/shell_test.cpp": '#include "headless_app.hpp"\n#include <gtest/gtest.h>\n',
}

NAMES_PLANTED = [
    # (what is planted, files added to the clean tree, text the fault names)
    ("a header of the same name in another backend",
     {"src/framework/backends/gtk4/gtk_backend.hpp": "#pragma once\n"},
     "header name gtk_backend.hpp also used by"),
    ("a test's header named like a source header",
     {"tests/core/window.hpp": "#pragma once\n"},
     "header name window.hpp also used by"),
    ("a bare name found only through a backend folder on the include path",
     {"src/framework/backends/gtk/x11/bridge.cpp": '#include "gtk_backend.hpp"\n'},
     "includes gtk_backend.hpp, found only through the include path"),
    ("a part-path found only through a folder on the include path",
     {"src/framework/backends/gtk/groups/menu_widgets.hpp": "#pragma once\n",
      "src/framework/backends/gtk/groups/menu_group.cpp": '#include "groups/menu_widgets.hpp"\n'},
     "includes groups/menu_widgets.hpp, found only through the include path"),
    ("a name that is one file next to the includer and another from src/",
     {"src/framework/core/framework/core/window.hpp": "#pragma twice\n",
      "src/framework/core/calls.cpp": '#include "framework/core/window.hpp"\n'},
     "which is two files"),
]


def header_name_faults_of(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        plant(root, files)
        return check_layering.header_name_faults(root)


class HeaderNames(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(header_name_faults_of(NAMES_CLEAN), [])

    def test_each_planted_fault_fails(self):
        for planted, added, expected in NAMES_PLANTED:
            with self.subTest(planted):
                faults = header_name_faults_of({**NAMES_CLEAN, **added})
                self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_the_real_tree_passes(self):
        root = HERE.parents[1]
        self.assertEqual(check_layering.header_name_faults(root), [])


if __name__ == "__main__":
    unittest.main()
