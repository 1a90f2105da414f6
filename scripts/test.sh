#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the unit and
# integration tests, the Debian package made from the release build and run as
# installed, each fuzz target for a short while, and the window-free tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

echo "== format"
# Every source as clang-format writes it (.clang-format); the fuzz seeds are data.
git -C "$root" ls-files -z '*.cpp' '*.h' ':!tests/fuzz/corpus/**' |
  (cd "$root" && xargs -0 clang-format --dry-run --Werror)

echo "== release build and tests"
bash "$root/scripts/build.sh" release
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs" --timeout 600

echo "== Debian package, installed and run"
bash "$root/tests/package/check-package.sh"

echo "== fuzz targets"
bash "$root/scripts/build.sh" fuzz
bash "$root/scripts/fuzz.sh" "${PICTARO_FUZZ_SECONDS:-15}"

echo "== sanitizer build and tests"
bash "$root/scripts/build.sh" sanitize
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" --timeout 900
