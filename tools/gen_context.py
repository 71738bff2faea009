#!/usr/bin/env python3
"""Generates the application context (C++) from the build-time configuration.

  python3 tools/gen_context.py --config config/kestrin.json --root . \\
      --frontend-dist https://app.kestrin.corvanta.health/ [--override patch.json] \\
      --out build/context.cpp [--depfile build/context.cpp.d]

--frontend-dist replaces build.frontendDist (an address when it starts with a scheme such as
"https:", a local folder otherwise); --override is a JSON merge patch (RFC 7386) applied after
that, which test builds use for the configurations the shell must refuse. The result is checked
key by key; any fault exits with status 1 and one line naming the file and the key. The output
is rewritten only when its content changes, so an unchanged configuration rebuilds nothing.
"""

import argparse
import glob
import json
import os
import sys

# The sibling modules, access_resolve among them, are found beside this script wherever the
# build runs it from; the build leaves no byte-code caches in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import access_resolve  # noqa: E402
import config_schema  # noqa: E402
import context_cpp  # noqa: E402
import merge_patch  # noqa: E402
import png_rgba  # noqa: E402

ICON_SIZE = 32


class Failure(Exception):
    pass


def _reject_duplicates(pairs):
    keys = [k for k, _ in pairs]
    for key in keys:
        if keys.count(key) > 1:
            # json would keep the last one silently, hiding an edit that did nothing.
            raise Failure(f"duplicate key '{key}'")
    return dict(pairs)


def _reject_constant(name):
    raise Failure(f"{name} is not JSON")


def load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f, object_pairs_hook=_reject_duplicates,
                             parse_constant=_reject_constant)
    except OSError as e:
        raise Failure(f"{path}: cannot read: {e.strerror}") from None
    except UnicodeDecodeError:
        raise Failure(f"{path}: not UTF-8 text") from None
    except json.JSONDecodeError as e:
        raise Failure(f"{path}: malformed JSON at line {e.lineno} column {e.colno}: {e.msg}") \
            from None
    except Failure as e:
        raise Failure(f"{path}: {e}") from None


def window_icon(root, config):
    path = config["bundle"]["icon"][0]
    try:
        with open(os.path.join(root, path), "rb") as f:
            image = png_rgba.decode(f.read())
    except OSError as e:
        raise config_schema.ConfigError("bundle.icon[0]", f"cannot read {path}: {e.strerror}") \
            from None
    except png_rgba.PngError as e:
        raise config_schema.ConfigError("bundle.icon[0]", f"{path}: {e}") from None
    if (image.width, image.height) != (ICON_SIZE, ICON_SIZE):
        raise config_schema.ConfigError(
            "bundle.icon[0]", f"{path} is {image.width} x {image.height}; the window icon "
            f"must be {ICON_SIZE} x {ICON_SIZE}")
    return image


def check_files(root, config):
    """The packaging files named in the configuration must exist, or packaging breaks later."""
    named = [(f"bundle.icon[{i}]", p) for i, p in enumerate(config["bundle"]["icon"])]
    entitlements = config["bundle"]["macOS"]["entitlements"]
    if entitlements is not None:
        named.append(("bundle.macOS.entitlements", entitlements))
    for key, path in named:
        if not os.path.isfile(os.path.join(root, path)):
            raise config_schema.ConfigError(key, f"no such file {path}")


def permissions_dir(root):
    return os.path.join(root, "src", "framework", "permissions")


def access_rules(config_path, root, config):
    try:
        return access_resolve.cpp_rules(os.path.dirname(os.path.abspath(config_path)),
                                        permissions_dir(root),
                                        config["app"]["security"]["capabilities"])
    except access_resolve.ConfigError as e:
        raise config_schema.ConfigError("app.security.capabilities", str(e)) from None


def write_if_changed(path, content):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == content:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    # Whole or not at all: a build stopped mid-write must not leave a file that looks current.
    partial = path + ".partial"
    with open(partial, "w", encoding="utf-8") as f:
        f.write(content)
    os.replace(partial, path)


def inputs(args, root, config):
    """Every file the output depends on, for the build tool's dependency scan."""
    here = os.path.dirname(os.path.abspath(__file__))
    config_dir = os.path.dirname(os.path.abspath(args.config))
    files = [args.config] + [os.path.join(root, p) for p in config["bundle"]["icon"]]
    if config["bundle"]["macOS"]["entitlements"] is not None:
        files.append(os.path.join(root, config["bundle"]["macOS"]["entitlements"]))
    if args.override:
        files.append(args.override)
    files += sorted(glob.glob(os.path.join(config_dir, "capabilities", "*.json")))
    files += sorted(glob.glob(os.path.join(permissions_dir(root), "*.json")))
    files += sorted(glob.glob(os.path.join(here, "*.py")))
    return [os.path.abspath(f) for f in files]


def depfile(target, files):
    def escape(p):
        return p.replace("\\", "\\\\").replace(" ", "\\ ").replace("#", "\\#") \
            .replace("$", "$$")
    return escape(target) + ": " + " \\\n  ".join(escape(f) for f in files) + "\n"


def generate(args):
    root = args.root
    document = load_json(args.config)
    label = args.config
    if args.frontend_dist is not None and isinstance(document, dict):
        build = document.setdefault("build", {})
        if isinstance(build, dict):
            build["frontendDist"] = args.frontend_dist
    if args.override:
        document = merge_patch.apply(document, load_json(args.override))
        label = f"{args.config} patched by {args.override}"
    try:
        config = config_schema.validate(document)
        check_files(root, config)
        icon = window_icon(root, config)
        rules = access_rules(args.config, root, config)
    except config_schema.ConfigError as e:
        raise Failure(f"{label}: {e}") from None
    origin = os.path.relpath(os.path.abspath(args.config), os.path.abspath(root))
    write_if_changed(args.out, context_cpp.source(config, icon, rules, origin))
    if args.depfile:
        write_if_changed(args.depfile, depfile(args.out, inputs(args, root, config)))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True, help="the configuration, JSON")
    parser.add_argument("--root", required=True,
                        help="the repository root, against which icon and packaging paths resolve")
    parser.add_argument("--frontend-dist", help="replaces build.frontendDist")
    parser.add_argument("--override", help="a JSON merge patch applied to the configuration")
    parser.add_argument("--out", required=True, help="the C++ source to write")
    parser.add_argument("--depfile", help="also write the inputs as a Makefile depfile")
    args = parser.parse_args(argv)
    try:
        generate(args)
    except Failure as e:
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
