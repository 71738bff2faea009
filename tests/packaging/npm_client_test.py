"""The site's client as the site's developers get it: `npm pack` of js/, installed from the tarball
into a scratch project, where a strict TypeScript sample that uses every export compiles, under
Node's and a bundler's module resolution, and the module's exports at run time are the ones its
declarations name.

The sample is tests/packaging/npm_sample/*.ts, one file per area of the client; a new export of
js/kestrin.d.ts needs a use in one of them (a new file is fine), or this test names it.

Usage: npm_client_test.py NPM_TOOLS SCRATCH
  NPM_TOOLS  the folder tools/setup.sh installs the TypeScript compiler into (build/npm-tools)
  SCRATCH    a folder this test may empty and use
"""

import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
JS = os.path.join(REPO, "js")
SAMPLE = os.path.join(HERE, "npm_sample")
NPM_TOOLS = SCRATCH = None  # set from the command line

with open(os.path.join(JS, "package.json"), encoding="utf-8") as f:
    MANIFEST = json.load(f)
with open(os.path.join(REPO, "config", "kestrin.json"), encoding="utf-8") as f:
    CONFIG = json.load(f)
PACKAGE = MANIFEST["name"]

# npm must not reach a registry for any of this: the tarball has no dependencies.
NPM_OFFLINE = ["--offline", "--ignore-scripts", "--no-audit", "--no-fund", "--loglevel=error"]

STRICT = {
    "strict": True,
    "noUnusedLocals": True,
    "noUnusedParameters": True,
    "noImplicitReturns": True,
    "noFallthroughCasesInSwitch": True,
    "exactOptionalPropertyTypes": True,
    "noUncheckedIndexedAccess": True,
    "skipLibCheck": False,  # the package's declarations are checked too
    "noEmit": True,
    "target": "ES2022",
    "lib": ["ES2022", "DOM"],
    "types": [],
}
RESOLUTIONS = {"node": {"module": "NodeNext", "moduleResolution": "NodeNext"},
               "bundler": {"module": "ESNext", "moduleResolution": "Bundler"}}


def run(argv, cwd):
    done = subprocess.run(argv, cwd=cwd, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError(f"{' '.join(argv)} exited {done.returncode}:\n{done.stdout}{done.stderr}")
    return done.stdout


def declared_exports(declarations):
    """Names the declarations export: {name: "value" | "type"}."""
    assert not re.search(r"^export\s+\*", declarations, re.M), \
        "an `export *` cannot be listed here: name the exports"
    names = {}
    for kind, name in re.findall(r"^export\s+(?:declare\s+)?(?:abstract\s+)?(function|const|let|"
                                 r"var|class|enum|namespace|type|interface)\s+([A-Za-z_$][\w$]*)",
                                 declarations, re.M):
        names[name] = "type" if kind in ("type", "interface") else "value"
    for group in re.findall(r"^export\s+(?:type\s+)?\{([^}]*)\}", declarations, re.M):
        for item in group.split(","):
            if item.strip():
                names[item.split(" as ")[-1].strip()] = "value"
    return names


def sample_imports():
    """Names the sample files import from the package."""
    names = set()
    for path in glob.glob(os.path.join(SAMPLE, "*.ts")):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for group in re.findall(r"import\s+(?:type\s+)?\{([^}]*)\}\s+from\s+\"([^\"]+)\"", text):
            items, source = group
            if source == PACKAGE:
                names |= {item.replace("type ", "").split(" as ")[0].strip()
                          for item in items.split(",") if item.strip()}
    return names


class NpmClient(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tsc = os.path.join(NPM_TOOLS, "node_modules", ".bin", "tsc")
        if not os.path.exists(cls.tsc):
            raise AssertionError(f"{cls.tsc} is missing: run tools/setup.sh, which installs it")
        shutil.rmtree(SCRATCH, ignore_errors=True)
        os.makedirs(SCRATCH)
        packed = json.loads(run(["npm", "pack", "--json", "--pack-destination", SCRATCH, *NPM_OFFLINE], JS))
        cls.packed = packed[0]
        cls.tarball = os.path.join(SCRATCH, cls.packed["filename"])
        cls.project = os.path.join(SCRATCH, "site")
        os.makedirs(os.path.join(cls.project, "src"))
        with open(os.path.join(cls.project, "package.json"), "w", encoding="utf-8") as f:
            json.dump({"name": "sample-site", "version": "1.0.0", "private": True, "type": "module"}, f)
        run(["npm", "install", *NPM_OFFLINE, cls.tarball], cls.project)
        cls.installed = os.path.join(cls.project, "node_modules", *PACKAGE.split("/"))
        for path in glob.glob(os.path.join(SAMPLE, "*.ts")):
            shutil.copy(path, os.path.join(cls.project, "src"))

    def test_the_tarball_holds_the_module_its_types_and_its_terms(self):
        self.assertEqual(sorted(f["path"] for f in self.packed["files"]),
                         ["LICENSE", "README.md", "kestrin.d.ts", "kestrin.js", "package.json"])
        with tarfile.open(self.tarball) as tar:
            manifest = json.load(tar.extractfile("package/package.json"))
        self.assertNotIn("private", manifest)
        self.assertEqual(manifest["version"], CONFIG["version"])
        self.assertEqual(manifest["license"], "UNLICENSED")  # npm's word for "all rights reserved"
        self.assertEqual(manifest["repository"]["directory"], "js")
        self.assertIn("node", manifest["engines"])
        self.assertEqual(manifest["exports"]["."], {"types": "./kestrin.d.ts", "default": "./kestrin.js"})
        self.assertEqual(manifest["types"], "kestrin.d.ts")
        # What the scratch project installed is the module and declarations of js/.
        for name in ("kestrin.js", "kestrin.d.ts"):
            with open(os.path.join(JS, name), "rb") as a, open(os.path.join(self.installed, name), "rb") as b:
                self.assertEqual(b.read(), a.read(), name)

    def test_the_sample_uses_every_export(self):
        with open(os.path.join(self.installed, "kestrin.d.ts"), encoding="utf-8") as f:
            exports = declared_exports(f.read())
        self.assertIn("invoke", exports)
        missing = sorted(set(exports) - sample_imports())
        self.assertEqual(missing, [], f"add a use of each to a file in {SAMPLE}")

    def test_the_strict_sample_compiles(self):
        for resolution, options in RESOLUTIONS.items():
            with self.subTest(resolution):
                config = os.path.join(self.project, f"tsconfig.{resolution}.json")
                with open(config, "w", encoding="utf-8") as f:
                    json.dump({"compilerOptions": {**STRICT, **options}, "include": ["src/*.ts"]}, f)
                done = subprocess.run([self.tsc, "-p", config], cwd=self.project,
                                      capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_the_module_exports_what_its_declarations_name(self):
        with open(os.path.join(self.installed, "kestrin.d.ts"), encoding="utf-8") as f:
            values = sorted(n for n, kind in declared_exports(f.read()).items() if kind == "value")
        script = f"const m = await import({json.dumps(PACKAGE)}); console.log(JSON.stringify(Object.keys(m).sort()));"
        out = run(["node", "--input-type=module", "-e", script], self.project)
        self.assertEqual(json.loads(out), values)


if __name__ == "__main__":
    NPM_TOOLS = os.path.abspath(sys.argv.pop(1))
    SCRATCH = os.path.abspath(sys.argv.pop(1))
    unittest.main()
