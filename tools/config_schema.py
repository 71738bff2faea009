"""The application configuration's keys and value types, and the check of a document against them.

Every key is known: a missing required key, a value of the wrong type and an unknown key (a
misspelt one would otherwise be dropped in silence) are all faults, reported with the key's
path, e.g. "app.windows[0].minWidth: expected a number". Keys whose value may be "not set"
accept null and may also be left out.
"""

import math
import re
from urllib.parse import urlsplit


class ConfigError(Exception):
    def __init__(self, path, message):
        super().__init__(f"{path}: {message}" if path else message)
        self.path = path


def _join(path, key):
    return f"{path}.{key}" if path else key


# ---------------------------------------------------------------------------------- types

class Type:
    """A value type: check(value, path) returns the value or raises ConfigError."""
    expected = "a value"

    def check(self, value, path):
        if not self.accepts(value):
            raise ConfigError(path, f"expected {self.expected}")
        return value

    def accepts(self, value):
        return True


class Text(Type):
    def __init__(self, non_empty=False):
        self.non_empty = non_empty
        self.expected = "a non-empty text" if non_empty else "a text"

    def accepts(self, value):
        return isinstance(value, str) and (value != "" or not self.non_empty)


class Bool(Type):
    expected = "true or false"

    def accepts(self, value):
        return isinstance(value, bool)


class Number(Type):
    expected = "a number"

    def accepts(self, value):
        # JSON's true and false arrive as Python ints; they are not sizes.
        return isinstance(value, (int, float)) and not isinstance(value, bool) and \
            math.isfinite(value)  # 1e999 parses as infinity

    def check(self, value, path):
        return float(super().check(value, path))


class Pattern(Text):
    """A text that must match a regular expression; expected says what it should look like."""

    def __init__(self, regex, expected):
        super().__init__(non_empty=True)
        self.regex, self.expected = re.compile(regex), expected

    def accepts(self, value):
        return super().accepts(value) and self.regex.fullmatch(value) is not None


class OneOf(Type):
    def __init__(self, *choices):
        self.choices = choices
        self.expected = " or ".join(f'"{c}"' for c in choices)

    def accepts(self, value):
        return isinstance(value, str) and value in self.choices


class HttpUrl(Type):
    expected = "an absolute http or https URL"

    def accepts(self, value):
        if not isinstance(value, str) or any(c.isspace() for c in value):
            return False
        try:
            parts = urlsplit(value)
        except ValueError:
            return False
        return parts.scheme in ("http", "https") and bool(parts.hostname) and \
            value.lower().startswith(parts.scheme + "://")


class List(Type):
    def __init__(self, item, non_empty=False):
        self.item, self.non_empty = item, non_empty
        self.expected = "a non-empty list" if non_empty else "a list"

    def check(self, value, path):
        if not isinstance(value, list) or (self.non_empty and not value):
            raise ConfigError(path, f"expected {self.expected}")
        return [self.item.check(v, f"{path}[{i}]") for i, v in enumerate(value)]


class Map(Type):
    """An object with free keys, all of one value type; keeps the document's order."""

    def __init__(self, item):
        self.item = item
        self.expected = "an object"

    def check(self, value, path):
        if not isinstance(value, dict):
            raise ConfigError(path, "expected an object")
        return [(k, self.item.check(v, _join(path, k))) for k, v in value.items()]


class Nullable(Type):
    """A value that may be "not set": null or left out, which both give None."""

    def __init__(self, item):
        self.item = item

    def check(self, value, path):
        return None if value is None else self.item.check(value, path)


class Either(Type):
    """The first alternative whose shape fits the value decides; its check then applies."""

    def __init__(self, *alternatives, expected):
        self.alternatives, self.expected = alternatives, expected

    def check(self, value, path):
        for fits, alternative in self.alternatives:
            if fits(value):
                return alternative.check(value, path)
        raise ConfigError(path, f"expected {self.expected}")


class Object(Type):
    expected = "an object"

    def __init__(self, fields):
        self.fields = fields

    def check(self, value, path):
        if not isinstance(value, dict):
            raise ConfigError(path, "expected an object")
        for key in value:
            if key not in self.fields:
                raise ConfigError(_join(path, key), "unknown key")
        out = {}
        for key, kind in self.fields.items():
            where = _join(path, key)
            if key in value:
                out[key] = kind.check(value[key], where)
            elif isinstance(kind, Nullable):
                out[key] = None
            else:
                raise ConfigError(where, f"missing (expected {kind.expected})")
        return out


# --------------------------------------------------------------------------------- schema

# Semantic Versioning 2.0.0: no leading zeros; dot-separated pre-release and build parts.
_NUMBER = r"0|[1-9][0-9]*"
_PRE_PART = r"(?:0|[1-9][0-9]*|[0-9]*[A-Za-z-][0-9A-Za-z-]*)"
SEMVER = re.compile(rf"(?P<major>{_NUMBER})\.(?P<minor>{_NUMBER})\.(?P<patch>{_NUMBER})"
                    rf"(?:-(?P<pre>{_PRE_PART}(?:\.{_PRE_PART})*))?"
                    r"(?:\+(?P<build>[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*))?")

# A scheme before ":" makes a front-end location an address; one letter is a drive, not a scheme.
URL_SCHEME = re.compile(r"[A-Za-z][A-Za-z0-9+.-]+:")


def frontend_kind(value):
    if value is None:
        return "absent"
    if isinstance(value, list):
        return "files"
    return "url" if URL_SCHEME.match(value) or "://" in value else "folder"


FRONTEND = Nullable(Either(
    (lambda v: isinstance(v, str) and frontend_kind(v) == "url", HttpUrl()),
    (lambda v: isinstance(v, str), Text(non_empty=True)),
    (lambda v: isinstance(v, list), List(Text(non_empty=True), non_empty=True)),
    expected="an address, a folder or a list of files"))

SIZE = Number()

WINDOW = Object({
    "label": Text(non_empty=True),
    "create": Bool(),
    "url": Text(non_empty=True),
    "title": Text(),
    "width": SIZE,
    "height": SIZE,
    "minWidth": Nullable(SIZE),
    "minHeight": Nullable(SIZE),
    "maxWidth": Nullable(SIZE),
    "maxHeight": Nullable(SIZE),
    "x": Nullable(Number()),
    "y": Nullable(Number()),
    "center": Bool(),
    "resizable": Bool(),
    "maximizable": Bool(),
    "minimizable": Bool(),
    "closable": Bool(),
    "visible": Bool(),
    "focus": Bool(),
    "focusable": Bool(),
    "decorations": Bool(),
    "transparent": Bool(),
    "fullscreen": Bool(),
    "maximized": Bool(),
    "alwaysOnTop": Bool(),
    "alwaysOnBottom": Bool(),
    "visibleOnAllWorkspaces": Bool(),
    "contentProtected": Bool(),
    "dragDropEnabled": Bool(),
    "incognito": Bool(),
    "devtools": Nullable(Bool()),
})

SECURITY = Object({
    "csp": Nullable(Text()),
    "devCsp": Nullable(Text()),
    "headers": Nullable(Map(Text())),
    "freezePrototype": Bool(),
    "assetProtocol": Object({"enable": Bool(), "scope": List(Text(non_empty=True))}),
    # The framework has only the direct bridge; an isolating frame would be silently absent.
    "pattern": Object({"use": OneOf("brownfield")}),
    "capabilities": List(Text(non_empty=True), non_empty=True),
})

CONFIG = Object({
    "productName": Text(non_empty=True),
    "version": Pattern(SEMVER, "a semantic version such as 1.2.3"),
    # Names the per-user data folders and the code signature, so it must be a plain name.
    "identifier": Pattern(r"[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+",
                          "a reverse-DNS identifier of letters, digits and '-', such as "
                          "com.example.app"),
    "mainBinaryName": Nullable(Text(non_empty=True)),
    "package": Object({
        "name": Text(non_empty=True),
        "description": Text(),
        "authors": Text(),
    }),
    "build": Object({
        "frontendDist": FRONTEND,
        "devUrl": HttpUrl(),
    }),
    "app": Object({
        "withGlobalPageApi": Bool(),
        "windows": List(WINDOW),
        "security": SECURITY,
    }),
    "bundle": Object({
        "icon": List(Text(non_empty=True), non_empty=True),
        "macOS": Object({
            "signingIdentity": Nullable(Text(non_empty=True)),
            "hardenedRuntime": Bool(),
            "entitlements": Nullable(Text(non_empty=True)),
        }),
    }),
})


def validate(document):
    """The checked configuration: the same keys, with every "not set" value as None."""
    return CONFIG.check(document, "")


def parse_version(text):
    """(major, minor, patch, pre-release, build metadata) of a checked version."""
    match = SEMVER.fullmatch(text)
    return (int(match["major"]), int(match["minor"]), int(match["patch"]),
            match["pre"] or "", match["build"] or "")
