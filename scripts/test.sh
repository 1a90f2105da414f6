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

stage "release build"
bash "$root/scripts/build.sh" release

# One clang build under the sanitizers for the window-free tests and the fuzz
# targets (the libraries under both are compiled once). It runs beside the
# release tests and the package check, which mostly wait on processes and
# sockets; its output goes to a log, shown if it fails.
mkdir -p "$root/build"
sanitize_log="$root/build/sanitize-build.log"
setsid bash "$root/scripts/build.sh" sanitize >"$sanitize_log" 2>&1 &
sanitize_build=$!
trap 'kill -- -$sanitize_build 2>/dev/null || true' EXIT

stage "release tests (the sanitizer build beside them)"
ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs" --timeout 600

stage "Debian package, installed and run"
bash "$root/tests/package/check-package.sh"

stage "sanitizer build, the rest of it"
if ! wait "$sanitize_build"; then
  tail -n 80 "$sanitize_log"
  echo "The sanitizer build failed; its whole output: $sanitize_log" >&2
  exit 1
fi
trap - EXIT

stage "sanitizer tests"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" --timeout 900

stage "fuzz targets"
bash "$root/scripts/fuzz.sh" "${PICTARO_FUZZ_SECONDS:-15}" "$root/build/sanitize"
stage ""

echo "== stage times"
printf '%s\n' "${times[@]}"
echo "total: $((SECONDS / 60)) min $((SECONDS % 60)) s"
