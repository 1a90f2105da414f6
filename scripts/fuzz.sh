#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given seconds, starting from its
# seeds in tests/fuzz/corpus/<name>. A crash or sanitizer report fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for target in "$root"/build/fuzz/tests/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="$work/${name#fuzz_}"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$corpus/"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$work/" "$corpus" >"$work/$name.log" 2>&1; then
    echo "$name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -n 1)"
  else
    echo "$name: FAILED"
    tail -n 40 "$work/$name.log"
    failed=1
  fi
done
exit $failed
