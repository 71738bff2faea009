#!/usr/bin/env bash
# Installs the npm tools that the tests use (the TypeScript compiler) into build/npm-tools, exactly
# as the committed lock file pins them; npm checks each download against the lock's hashes.
# Returns at once when that lock file is already installed there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dest=$(cd "$here/../.." && pwd)/build/npm-tools
if cmp -s "$here/package-lock.json" "$dest/installed.lock"; then
  exit 0
fi
echo "setup: installing the npm test tools into $dest" >&2
rm -rf "$dest"
mkdir -p "$dest"
cp "$here/package.json" "$here/package-lock.json" "$dest/"
(cd "$dest" && npm ci --no-audit --no-fund --loglevel=error)
cp "$here/package-lock.json" "$dest/installed.lock"
