#!/usr/bin/env bash
# Runs every fuzz target of build/fuzz for the given seconds, starting from its
# seeds in tests/fuzz/corpus/<name>. A crash or sanitizer report fails the run;
# the input that caused it stays in build/fuzz/artifacts/<name>/, and running
# the target on that file replays it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$root/build/fuzz/artifacts"
failed=0
for target in "$root"/build/fuzz/tests/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  name=$(basename "$target")
  corpus="$work/${name#fuzz_}"
  mkdir -p "$corpus"
  seeds="$root/tests/fuzz/corpus/${name#fuzz_}"
  [[ -d "$seeds" ]] && cp -r "$seeds/." "$corpus/"
  mkdir -p "$artifacts/$name"
  if "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
       -artifact_prefix="$artifacts/$name/" "$corpus" >"$work/$name.log" 2>&1; then
    echo "$name: $(grep -Eo 'Done [0-9]+ runs' "$work/$name.log" | tail -n 1)"
  else
    echo "$name: FAILED"
    tail -n 40 "$work/$name.log"
    echo "replay: $target $artifacts/$name/<file>  (files: $(ls "$artifacts/$name" | tr '\n' ' '))"
    failed=1
  fi
done
exit $failed
