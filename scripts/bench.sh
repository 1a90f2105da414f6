#!/usr/bin/env bash
# Installs the benchmarks' peers and corpora, builds, and runs every benchmark:
# each prints its own figures and the ratios against its peer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" --bench
bash "$root/scripts/build.sh" release
for bench in "$root"/build/release/bench/bench_*; do
  [[ -x "$bench" ]] || continue
  echo "== $(basename "$bench")"
  "$bench"
done
for script in "$root"/bench/*.sh; do
  [[ -f "$script" ]] || continue
  echo "== $(basename "$script")"
  bash "$script"
done
