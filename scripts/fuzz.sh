#!/usr/bin/env bash
# Runs every fuzz target of a build (build/fuzz unless named: fuzz.sh SECONDS
# [BUILD]) for the given seconds, starting from its seeds in
# tests/fuzz/corpus/<name>, as many at once as the machine has cores. A crash
# or sanitizer report fails the run; the input that caused it stays in
# BUILD/artifacts/<name>/, and running the target on that file replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
build=${2:-$root/build/fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/artifacts"

# One target; its report goes to $work/<name>.report, its outcome to the exit code.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus="$work/${name#fuzz_}"
  mkdir -p "$corpus" "$artifacts/$name"
  seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$corpus/"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$artifacts/$name/" "$corpus" >"$work/$name.log" 2>&1; then
    echo "$name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -n 1)" >"$work/$name.report"
    return 0
  fi
  {
    echo "$name: FAILED"
    tail -n 40 "$work/$name.log"
    echo "replay: $target $artifacts/$name/<file>  (files: $(ls "$artifacts/$name" | tr '\n' ' '))"
  } >"$work/$name.report"
  return 1
}

targets=()
for target in "$build"/tests/fuzz/fuzz_*; do
  [[ -x "$target" ]] && targets+=("$target")
done
failed=0
running=0
for target in "${targets[@]}"; do
  if ((running >= $(nproc))); then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || failed=1
  running=$((running - 1))
done
for target in "${targets[@]}"; do
  cat "$work/$(basename "$target").report"
done
exit $failed
