"""Builds the Debian package the packaging tests check: the README's release configuration
(`cmake --preset release`) in a build folder of its own, for a test site address, then CPack.

Usage: release_build.py SOURCE_DIR BUILD_DIR SITE_URL
The package is left alone in BUILD_DIR/pkg; the tests find it there (package.py).
"""

import glob
import os
import shutil
import subprocess
import sys


def run(argv, cwd):
    print("+", " ".join(argv), flush=True)
    subprocess.run(argv, cwd=cwd, check=True)


def main():
    source, build, site = sys.argv[1:4]
    # Exactly the preset the README installs from; only the site address differs.
    run(["cmake", "--preset", "release", "-B", build, f"-DKESTRIN_SITE_URL={site}"], cwd=source)
    run(["cmake", "--build", build], cwd=source)
    out = os.path.join(build, "pkg")
    shutil.rmtree(out, ignore_errors=True)
    # Packed under a group-writable umask, as many packagers have it: the package's modes must
    # not depend on it (deb_test.py checks them).
    os.umask(0o002)
    run(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out],
        cwd=build)
    debs = glob.glob(os.path.join(out, "*.deb"))
    if len(debs) != 1:
        sys.exit(f"expected one package in {out}, CPack made {debs}")
    print("package:", debs[0])


if __name__ == "__main__":
    main()
