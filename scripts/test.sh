#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the unit and
# integration tests, the Debian package made from the release build and run as
# installed, the window-free tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzz target for a short while.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

# Each stage's time, printed at the end.
times=()
stage_started=$SECONDS
stage_name=""
stage() {
  [[ -n "$stage_name" ]] && times+=("$(printf '%5ss  %s' $((SECONDS - stage_started)) "$stage_name")")
  stage_name=$1
  stage_started=$SECONDS
  [[ -n "$stage_name" ]] && echo "== $stage_name"
  return 0
}

stage "packages"
bash "$root/scripts/install-deps.sh"

stage "format"
# Every source as clang-format writes it (.clang-format); the fuzz seeds are data.
git -C "$root" ls-files -z '*.cpp' '*.h' ':!tests/fuzz/corpus/**' |
  (cd "$root" && xargs -0 clang-format --dry-run --Werror)

stage "release build and tests"
bash "$root/scripts/build.sh" release
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs" --timeout 600

stage "Debian package, installed and run"
bash "$root/tests/package/check-package.sh"

# One clang build under the sanitizers for the window-free tests and the fuzz
# targets: the libraries under both are compiled once.
stage "sanitizer build"
bash "$root/scripts/build.sh" sanitize

stage "sanitizer tests"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" --timeout 900

stage "fuzz targets"
bash "$root/scripts/fuzz.sh" "${PICTARO_FUZZ_SECONDS:-15}" "$root/build/sanitize"
stage ""

echo "== stage times"
printf '%s\n' "${times[@]}"
echo "total: $((SECONDS / 60)) min $((SECONDS % 60)) s"
