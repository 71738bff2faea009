"""Runs one end-to-end module as ctest does, against the backend the build is on
(KESTRIN_E2E_BACKEND). Every part a test needs is built and installed under ctest, so a skipped
case fails the module, with one exception: a case the README's table of backend differences names
for this backend is skipped with the table's reason. A row of the table that names no case of the
module fails it too, so the table stays true.

    python3 run_module.py <module>
"""

import os
import re
import sys
import unittest
from pathlib import Path

README = Path(__file__).resolve().parents[2] / "README.md"
HEADING = "### Backend differences"
ROW = re.compile(r"^\|\s*`?(?P<backend>[a-z0-9_]+)`?\s*\|\s*`(?P<case>[A-Za-z0-9_.]+)`\s*\|\s*(?P<why>.+?)\s*\|\s*$")


def backend_differences(backend, readme=README):
    """{case: why} for `backend`, from the README's table; a case is a module, a class in it or
    one test (`test_desktop.Printing.test_to_pdf`)."""
    rows = {}
    in_table = False
    for line in readme.read_text(encoding="utf-8").splitlines():
        if line.startswith("#"):
            in_table = line.strip() == HEADING
            continue
        match = ROW.match(line) if in_table else None
        if match and match["backend"] == backend:
            rows[match["case"]] = match["why"]
    return rows


def each_test(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from each_test(item)
        else:
            yield item


def mark_differences(suite, differences, backend):
    """Skips every case of `suite` that `differences` names; returns the rows that named none."""
    unused = set(differences)
    for test in each_test(suite):
        test_id = test.id()
        for case, why in differences.items():
            if test_id == case or test_id.startswith(case + "."):
                unused.discard(case)
                reason = f"differs on {backend}: {why}"
                if test_id != case and case.count(".") == 1:
                    # A whole class: its own set-up (a shell started once for the class) is
                    # skipped as well.
                    type(test).__unittest_skip__ = True
                    type(test).__unittest_skip_why__ = reason
                setattr(test, test._testMethodName, unittest.skip(reason)(lambda: None))
    return sorted(unused)


def main(module):
    backend = os.environ.get("KESTRIN_E2E_BACKEND", "gtk")
    differences = {case: why for case, why in backend_differences(backend).items()
                   if case == module or case.startswith(module + ".")}
    suite = unittest.defaultTestLoader.loadTestsFromName(module)
    unused = mark_differences(suite, differences, backend)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    undocumented = [(test, why) for test, why in result.skipped
                    if not why.startswith(f"differs on {backend}: ")]
    for test, why in undocumented:
        print(f"FAILED: {test.id()} was skipped ({why}): under ctest every part is there, "
              f"and a case may differ on {backend} only with a row in {README.name}'s table of backend differences")
    for case in unused:
        print(f"FAILED: {README.name}'s table of backend differences names {case} for {backend}, "
              f"which is no case of {module}")
    return 0 if result.wasSuccessful() and not undocumented and not unused else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
