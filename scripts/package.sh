#!/usr/bin/env bash
# Builds the Debian package from the release build: build/release/package/
# pictaro_<version>_<arch>.deb (its path is the last line printed). Install it
# with: sudo apt install ./build/release/package/pictaro_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release
build="$root/build/release"
rm -rf "$build/package"
(cd "$build" && cpack -G DEB -B "$build/package" >"$build/package.log" 2>&1) || {
  cat "$build/package.log" >&2
  exit 1
}
ls "$build/package"/pictaro_*.deb
