"""JSON merge patch (RFC 7386): how a test build changes the configuration it starts from."""


def apply(target, patch):
    """The target with the patch applied; neither argument is changed.

    An object in the patch merges key by key, a null removes the key, anything else (a list
    included) replaces the value whole.
    """
    if not isinstance(patch, dict):
        return patch
    result = dict(target) if isinstance(target, dict) else {}
    for key, value in patch.items():
        if value is None:
            result.pop(key, None)
        else:
            result[key] = apply(result.get(key), value)
    return result
