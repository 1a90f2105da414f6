#!/usr/bin/env bash
# Memory and time of loading what no page or project should be: "pages" that
# are videos, and Project.dat files of millions of tiny links, through
# pictaro-probe, which loads them as the program does. Prints each file's size
# beside the peak resident memory (/usr/bin/time -v), the time and the outcome.
# Each run is limited to 4 GiB of address space, so a reader without a cap
# fails instead of exhausting the machine.
# Usage: bench/memory.sh [path/to/pictaro-probe]
#   PAGE_MB, PROJECT_MB: the sizes to try (default "16 40 200" and "2 20 200").
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
probe=${1:-$root/build/release/shell/pictaro-probe}
for tool in "$probe" python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --bench)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A page: random bytes, as a video's are, without NUL bytes (which would end its text).
make_page() { head -c "$(($1 << 20))" /dev/urandom | tr '\0' ' ' >"$2"; }

# A Project.dat whose links are all empty items (two bytes each).
make_project() {
  python3 - "$1" "$2" <<'EOF'
import sys
size, path = int(sys.argv[1]) << 20, sys.argv[2]
def short(text): return bytes([len(text)]) + text
head = b"TPF0" + short(b"TProj") + short(b"") + short(b"Links") + b"\x0e"
tail = b"\x00" + b"\x00\x00"
with open(path, "wb") as out:
    out.write(head + b"\x01\x00" * ((size - len(head) - len(tail)) // 2) + tail)
EOF
}

printf '%-22s %9s %12s %8s  %s\n' file size_MiB peak_RSS_MiB time_s outcome
run() {
  local what=$1 file=$2
  shift 2
  local size_mib status outcome
  size_mib=$(awk -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", b / 1048576 }')
  set +e
  (ulimit -v $((4 << 20)); /usr/bin/time -v -o "$work/time" "$probe" "$@" >"$work/out" 2>"$work/err")
  status=$?
  set -e
  if [[ $status -eq 0 ]]; then
    outcome="loaded: $(head -c 60 "$work/out" | tr -d '\n')"
  else
    outcome="failed: $(grep -v '^\s*$' "$work/err" | tail -n 1 | head -c 70)"
  fi
  local rss elapsed
  rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time")
  elapsed=$(awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$work/time" |
    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
  printf '%-22s %9s %12s %8s  %s\n' "$what" "$size_mib" "$rss" "$elapsed" "$outcome"
}

for mb in ${PAGE_MB:-16 40 200}; do
  make_page "$mb" "$work/page.htm"
  run "page ${mb} MiB" "$work/page.htm" links "$work/page.htm" --tags 132745
  rm -f "$work/page.htm"
done
for mb in ${PROJECT_MB:-2 20 200}; do
  make_project "$mb" "$work/Project.dat"
  run "Project.dat ${mb} MiB" "$work/Project.dat" project "$work/Project.dat"
  rm -f "$work/Project.dat"
done
