"""Resolves capabilities into the access rules for page calls, at build time.

Imported by the context generator; also runnable on its own to emit the rules as a C++ source
(used by the access tests, so they check the rules the real configuration produces).

Inputs
  permissions_dir/*.json   one built-in command group each:
      {"identifier": "core:window", "service": "window", "description": "...",
       "commands": ["title", ...], "default": ["allow-title", ...]}
    Every command C has the permissions allow-C and deny-C, with "_" written as "-"
    (open_url: allow-open-url). "default" is the group's default set, a list of those.
  config_dir/capabilities/*.json   one capability each:
      {"identifier": "default", "description": "...", "windows": ["main"], "webviews": [],
       "local": true, "remoteUrls": [], "permissions": [...]}
    A permission is "<group>:<permission>" ("core:window:default", "opener:allow-open-url"),
    or an object {"identifier": ..., "allow": [values], "deny": [values]} whose values form a
    scope list for the commands it grants.

Output: the grant table, the refusal table, the scope lists (numbered from 1), the service-wide
scope lists (none: no permission carries a scope of its own) and the own-command flag (false:
the shell's own commands are not subject to the tables).

Any fault in the inputs raises ConfigError, whose message names the file and the permission or
key at fault; the generator turns it into a build failure.
"""

import argparse
import json
import os
import sys


class ConfigError(Exception):
    pass


def _load_json(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except json.JSONDecodeError as e:
        raise ConfigError(f"{path}: malformed JSON: {e}") from None
    except OSError as e:
        raise ConfigError(f"{path}: cannot read: {e.strerror}") from None


def _json_files(directory):
    try:
        names = sorted(n for n in os.listdir(directory) if n.endswith(".json"))
    except OSError as e:
        raise ConfigError(f"{directory}: cannot list: {e.strerror}") from None
    return [os.path.join(directory, n) for n in names]


def _check_keys(path, doc, required, optional):
    if not isinstance(doc, dict):
        raise ConfigError(f"{path}: expected an object")
    for key in required:
        if key not in doc:
            raise ConfigError(f"{path}: missing key '{key}'")
    # A misspelt key would otherwise be ignored and silently grant less (or more) than meant.
    for key in doc:
        if key not in required and key not in optional:
            raise ConfigError(f"{path}: unknown key '{key}'")


def _text_list(path, doc, key):
    value = doc.get(key, [])
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise ConfigError(f"{path}: key '{key}' must be a list of texts")
    return value


def _text(path, doc, key):
    value = doc[key]
    if not isinstance(value, str) or not value:
        raise ConfigError(f"{path}: key '{key}' must be a non-empty text")
    return value


def permission_id(command, kind):
    return f"{kind}-{command.replace('_', '-')}"


def load_groups(permissions_dir):
    """Group identifier -> {"service", "permissions": {id: {"allow": [...], "deny": [...]}},
    "sets": {"default": [ids]}}."""
    groups = {}
    for path in _json_files(permissions_dir):
        doc = _load_json(path)
        _check_keys(path, doc, ["identifier", "service", "commands", "default"], ["description"])
        identifier = _text(path, doc, "identifier")
        service = _text(path, doc, "service")
        commands = _text_list(path, doc, "commands")
        if identifier in groups:
            raise ConfigError(f"{path}: group '{identifier}' is defined twice")
        if len(set(commands)) != len(commands):
            raise ConfigError(f"{path}: a command of group '{identifier}' is listed twice")
        permissions = {}
        for command in commands:
            permissions[permission_id(command, "allow")] = {"allow": [command], "deny": []}
            permissions[permission_id(command, "deny")] = {"allow": [], "deny": [command]}
        default = _text_list(path, doc, "default")
        for member in default:
            if member not in permissions:
                raise ConfigError(
                    f"{path}: default set of '{identifier}' names unknown permission '{member}'")
        groups[identifier] = {"service": service, "permissions": permissions,
                              "sets": {"default": default}}
    return groups


def load_capabilities(config_dir):
    capabilities = {}
    for path in _json_files(os.path.join(config_dir, "capabilities")):
        doc = _load_json(path)
        _check_keys(path, doc, ["identifier", "permissions"],
                    ["description", "windows", "webviews", "local", "remoteUrls"])
        identifier = _text(path, doc, "identifier")
        if identifier in capabilities:
            raise ConfigError(f"{path}: capability '{identifier}' is defined twice")
        capabilities[identifier] = (path, doc)
    return capabilities


def _expand(groups, reference, where):
    """The (service, allowed commands, refused commands) of one permission reference."""
    group_id, sep, name = reference.rpartition(":")
    group = groups.get(group_id) if sep else None
    if group is None or (name not in group["permissions"] and name not in group["sets"]):
        raise ConfigError(f"{where}: unknown permission '{reference}'")
    members = group["sets"].get(name, [name])
    allow, deny = [], []
    for member in members:
        allow += group["permissions"][member]["allow"]
        deny += group["permissions"][member]["deny"]
    return group["service"], allow, deny


def _scope_values(where, entry, key):
    values = entry.get(key, [])
    if not isinstance(values, list) or not all(isinstance(v, dict) for v in values):
        raise ConfigError(f"{where}: '{key}' of permission '{entry.get('identifier')}' "
                          "must be a list of objects")
    return values


def _add(table, command, grant):
    grants = table.setdefault(command, [])
    if grant not in grants:  # the same permission reached twice grants once
        grants.append(grant)


def resolve(config_dir, permissions_dir, capability_ids):
    """The access rules for the named capabilities, as plain data."""
    groups = load_groups(permissions_dir)
    capabilities = load_capabilities(config_dir)
    rules = {"grants": {}, "refusals": {}, "scopes": {}, "service_scopes": {},
             "own_commands_checked": False}
    for capability_id in capability_ids:
        if capability_id not in capabilities:
            raise ConfigError(f"{config_dir}: unknown capability '{capability_id}'")
        path, doc = capabilities[capability_id]
        windows = _text_list(path, doc, "windows")
        webviews = _text_list(path, doc, "webviews")
        remote_urls = _text_list(path, doc, "remoteUrls")
        local = doc.get("local", True)
        if not isinstance(local, bool):
            raise ConfigError(f"{path}: key 'local' must be true or false")
        if not windows and not webviews:
            raise ConfigError(f"{path}: capability '{capability_id}' names no window or web view")
        origins = ([{"local": True, "remote_urls": []}] if local else []) + \
                  ([{"local": False, "remote_urls": remote_urls}] if remote_urls else [])
        if not origins:
            raise ConfigError(f"{path}: capability '{capability_id}' admits no page "
                              "('local' is false and 'remoteUrls' is empty)")
        entries = doc["permissions"]
        if not isinstance(entries, list):
            raise ConfigError(f"{path}: key 'permissions' must be a list")
        for entry in entries:
            scope = None
            if isinstance(entry, dict):
                _check_keys(path, entry, ["identifier"], ["allow", "deny"])
                reference = entry["identifier"]
                if not isinstance(reference, str):
                    raise ConfigError(f"{path}: a permission's 'identifier' must be a text")
                if "allow" in entry or "deny" in entry:
                    scope = len(rules["scopes"]) + 1
                    rules["scopes"][scope] = {"allow": _scope_values(path, entry, "allow"),
                                              "deny": _scope_values(path, entry, "deny")}
            elif isinstance(entry, str):
                reference = entry
            else:
                raise ConfigError(f"{path}: a permission must be a text or an object")
            service, allow, deny = _expand(groups, reference, f"{path}: capability "
                                           f"'{capability_id}'")
            for origin in origins:
                grant = {"windows": list(windows), "webviews": list(webviews), **origin,
                         "scope": scope}
                for command in allow:
                    _add(rules["grants"], f"plugin:{service}|{command}", grant)
                for command in deny:
                    _add(rules["refusals"], f"plugin:{service}|{command}", grant)
    return rules


# ------------------------------------------------------------------------------- C++ output

def _cpp_text(text):
    out = ['"']
    for byte in text.encode("utf-8"):
        ch = chr(byte)
        if ch in '"\\':
            out.append("\\" + ch)
        elif 0x20 <= byte < 0x7F:
            out.append(ch)
        else:
            out.append(f"\\{byte:03o}")  # octal: never swallows the characters after it
    out.append('"')
    return "".join(out)


def _cpp_texts(texts):
    return "{" + ", ".join(_cpp_text(t) for t in texts) + "}"


def _cpp_json(value):
    text = json.dumps(value, ensure_ascii=True, sort_keys=True)
    if ')json"' in text:  # cannot happen: json.dumps escapes every '"' inside a text
        raise ConfigError(f"scope value cannot be embedded: {text}")
    return f'nlohmann::json::parse(R"json({text})json")'


def _cpp_grant(grant):
    scope = "std::nullopt" if grant["scope"] is None else f"std::size_t{{{grant['scope']}}}"
    return ("kestrin::framework::Grant{"
            f".windows = {_cpp_texts(grant['windows'])}, "
            f".webviews = {_cpp_texts(grant['webviews'])}, "
            f".local = {'true' if grant['local'] else 'false'}, "
            f".remote_urls = {_cpp_texts(grant['remote_urls'])}, "
            f".scope = {scope}}}")


def _cpp_scope(scope):
    def values(key):
        return "{" + ", ".join(_cpp_json(v) for v in scope[key]) + "}"
    return f"kestrin::framework::ScopeList{{{values('allow')}, {values('deny')}}}"


def cpp_expression(rules):
    lines = ["[] {", "  kestrin::framework::AccessRules r;"]
    for table in ("grants", "refusals"):
        for command in sorted(rules[table]):
            grants = ", ".join(_cpp_grant(g) for g in rules[table][command])
            lines.append(f"  r.{table}[{_cpp_text(command)}] = {{{grants}}};")
    for scope_id in sorted(rules["scopes"]):
        lines.append(f"  r.scopes[{scope_id}] = {_cpp_scope(rules['scopes'][scope_id])};")
    for service in sorted(rules["service_scopes"]):
        lines.append(f"  r.service_scopes[{_cpp_text(service)}] = "
                     f"{_cpp_scope(rules['service_scopes'][service])};")
    lines.append(f"  r.own_commands_checked = "
                 f"{'true' if rules['own_commands_checked'] else 'false'};")
    lines += ["  return r;", "}()"]
    return "\n".join(lines)


def cpp_rules(config_dir, permissions_dir, capability_ids):
    """A C++ expression of type kestrin::framework::AccessRules."""
    return cpp_expression(resolve(config_dir, permissions_dir, capability_ids))


def cpp_source(function, expression):
    namespace, _, name = function.rpartition("::")
    body = (f"kestrin::framework::AccessRules {name}() {{\n  return {expression};\n}}\n")
    if namespace:
        body = f"namespace {namespace} {{\n{body}}}  // namespace {namespace}\n"
    return ("// Generated by tools/access_resolve.py from the capabilities; do not edit.\n"
            "#include <cstddef>\n#include <optional>\n\n#include <nlohmann/json.hpp>\n\n"
            '#include "framework/api/access_rules.hpp"\n\n' + body)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config-dir", required=True)
    parser.add_argument("--permissions-dir", required=True)
    parser.add_argument("--capability", action="append", required=True,
                        help="identifier of a capability in force; repeatable")
    parser.add_argument("--emit-cpp", metavar="FILE", required=True,
                        help="write a C++ source defining FUNCTION() -> AccessRules")
    parser.add_argument("--function", required=True,
                        help="qualified name of the function to define, e.g. ns::rules")
    args = parser.parse_args(argv)
    try:
        expression = cpp_rules(args.config_dir, args.permissions_dir, args.capability)
    except ConfigError as e:
        print(f"access rules: {e}", file=sys.stderr)
        return 1
    with open(args.emit_cpp, "w", encoding="utf-8") as f:
        f.write(cpp_source(args.function, expression))
    return 0


if __name__ == "__main__":
    sys.exit(main())
