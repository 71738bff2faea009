"""The layering check's header-name rule, each case a small tree with one planted fault."""
import pathlib
import tempfile
import unittest

import check_layering

# Every tree starts from this one, which breaks no rule: a header included by its path from
# src/, one included from next to its includer, a system header, and a test's own header.
CLEAN = {
    "src/framework/core/window.hpp": "#pragma once\n",
    "src/framework/core/window.cpp": '#include "framework/core/window.hpp"\n#include <string>\n',
    "src/framework/backends/gtk/gtk_backend.hpp": "#pragma once\n",
    "src/framework/backends/gtk/menus.cpp": '#include "framework/backends/gtk/gtk_backend.hpp"\n',
    "tests/shell/headless_app.hpp": "#pragma once\n",
    "tests/shell/shell_test.cpp": '#include "headless_app.hpp"\n#include <gtest/gtest.h>\n',
}

CASES = [
    # (what is planted, files added to the clean tree, text the fault names)
    ("a header of the same name in another backend",
     {"src/framework/backends/gtk4/gtk_backend.hpp": "#pragma once\n"},
     "header name gtk_backend.hpp also used by"),
    ("a test's header named like a source header",
     {"tests/core/window.hpp": "#pragma once\n"},
     "header name window.hpp also used by"),
    ("a bare name found only through a backend folder on the include path",
     {"src/framework/backends/gtk_shared/bridge.cpp": '#include "gtk_backend.hpp"\n'},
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


def faults_of(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        return check_layering.header_name_faults(root)


class HeaderNames(unittest.TestCase):
    def test_clean_tree_passes(self):
        self.assertEqual(faults_of(CLEAN), [])

    def test_each_planted_fault_fails(self):
        for planted, added, expected in CASES:
            with self.subTest(planted):
                faults = faults_of({**CLEAN, **added})
                self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_the_real_tree_passes(self):
        root = pathlib.Path(__file__).resolve().parents[2]
        self.assertEqual(check_layering.header_name_faults(root), [])


if __name__ == "__main__":
    unittest.main()
