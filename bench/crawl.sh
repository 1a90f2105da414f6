#!/usr/bin/env bash
# The crawl against wget and httrack on one local site: 99 pages on 9 levels
# (the start page, then 12 or 13 pages a level, in a folder per level) and 300
# pictures of about 50 KB, served on 127.0.0.1. Pictaro is the headless crawl
# driver with morvane fetching, ticking every 3 s as the program does (and every
# 0.1 s as a second figure), in a project of 9 levels, 99 pages and 300
# pictures; wget runs as "wget -r -l 9 -A <picture extensions>", httrack with
# the same depth and picture filters, its rate limits lifted (it still paces
# itself: about one second per round of files). Prints wall time, CPU time (user + system)
# of all the processes of each, the pictures fetched, best of a few rounds, and
# the ratios. Then one more round, untimed, under strace: the file calls of each
# side per job (opens of the files under the run's folder, that is the program
# folder, morvane's data folder, the registry and the pictures; syncs; renames),
# for the crawl driver and morvane apart, and for wget and httrack beside them.
# Usage: bench/crawl.sh [build folder]; RUNS rounds (2), TOOLS a subset of
# "pictaro pictaro-fast wget httrack", WRAP a command the crawl driver runs under
# (a profiler: WRAP="perf record -g -o /tmp/crawl.perf"), SYSCALLS=0 leaves out
# the traced round, TRACES a folder that keeps its traces for a closer look.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
morvane=$build/outside/morvane/morvane
driver=$build/tests/crawl/crawl_driver
runs=${RUNS:-2}
syscalls=${SYSCALLS:-1}
needed=("$morvane" "$driver" wget httrack python3 /usr/bin/time)
[[ "$syscalls" == 1 ]] && needed+=(strace)
for tool in "${needed[@]}"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --bench, scripts/build.sh)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
nm_pid=""
cleanup() {
  [[ -n "$nm_pid" ]] && kill "$nm_pid" 2>/dev/null || true
  [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The site: page n of level l is l<l>/page<n>.htm; each page links its children
# on the next level and its 3 or 4 pictures (pictures/p<i>.jpg, i mod 99 = n).
levels=9
python3 - "$work/site" <<'EOF'
import os, sys
site = sys.argv[1]
counts = [1, 12, 12, 12, 12, 12, 12, 13, 13]
pages, n = [], 0
for level, count in enumerate(counts):
    pages.append(list(range(n, n + count)))
    n += count
def path(level, page):
    return "index.html" if level == 0 else f"l{level}/page{page}.htm"
os.makedirs(f"{site}/pictures")
for i in range(300):
    with open(f"{site}/pictures/p{i}.jpg", "wb") as f:
        f.write(os.urandom(45000 + 37 * i))
for level, ids in enumerate(pages):
    if level:
        os.makedirs(f"{site}/l{level}", exist_ok=True)
    for k, page in enumerate(ids):
        up = "" if level == 0 else "../"
        body = [f"<html><head><title>Page {page}</title></head><body><h1>Page {page}</h1>"]
        for i in range(page, 300, 99):
            body.append(f'<p><a href="{up}pictures/p{i}.jpg"><img src="{up}pictures/p{i}.jpg"></a> picture {i}</p>')
        if level + 1 < len(pages):
            children = [c for j, c in enumerate(pages[level + 1]) if j % len(ids) == k]
            for child in children:
                body.append(f'<p><a href="{up}{path(level + 1, child)}">page {child}</a></p>')
        body.append("</body></html>")
        with open(f"{site}/{path(level, page)}", "w") as f:
            f.write("\n".join(body))
EOF
source "$root/bench/serve.sh"
serve_folder "$work/site"
start="http://127.0.0.1:$port/index.html"
img_ext="gif,jpg,jpeg,png,bmp,tif,tiff,pcx"

# CPU seconds (user + system) a process has used so far.
cpu_of() {
  awk -v tck="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print ($12 + $13) / tck }' "/proc/$1/stat"
}

# Runs one tool once into a fresh folder; prints "wall cpu pictures".
run=0
run_once() {
  local tool=$1 out wrap=()
  [[ -n "${WRAP:-}" ]] && read -r -a wrap <<<"$WRAP"
  run=$((run + 1))
  out="$work/run$run"
  mkdir -p "$out"
  sync
  case "$tool" in
    pictaro*)
      local tick=3000
      [[ "$tool" == pictaro-fast ]] && tick=100
      export XDG_CONFIG_HOME="$out/config" XDG_RUNTIME_DIR="$out/run"
      mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
      "$morvane" --dir "$out/nm" --register >/dev/null
      "$morvane" --dir "$out/nm" >/dev/null &
      nm_pid=$!
      /usr/bin/time -f '%e %U %S' -o "$work/time" \
        "${wrap[@]}" "$driver" "$out/program" --tick-ms "$tick" --new Bench "$start" 9 99 300 >/dev/null
      local nm_cpu
      nm_cpu=$(cpu_of "$nm_pid")
      kill "$nm_pid"
      wait "$nm_pid" || true
      nm_pid=""
      read -r wall user sys <"$work/time"
      echo "$tool run: CPU s of the crawl $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }'), of morvane $nm_cpu" >&2
      echo "$wall $(awk -v u="$user" -v s="$sys" -v m="$nm_cpu" 'BEGIN { print u + s + m }')" \
        "$(find "$out/program/Projects/Bench" -name '*.jpg' | wc -l)" ;;
    wget)
      /usr/bin/time -f '%e %U %S' -o "$work/time" \
        wget -q -r -l 9 -A "$img_ext" -P "$out" "$start" || true
      read -r wall user sys <"$work/time"
      echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $(find "$out" -name '*.jpg' | wc -l)" ;;
    httrack)
      local filters=()
      for ext in ${img_ext//,/ }; do filters+=("+*.$ext"); done
      /usr/bin/time -f '%e %U %S' -o "$work/time" \
        httrack "$start" -O "$out" -r10 -%e0 -s0 -q -Q -I0 -%! -%N0 -%c1000 -A1000000000 \
        "${filters[@]}" >/dev/null 2>&1 || true
      read -r wall user sys <"$work/time"
      echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $(find "$out" -name '*.jpg' | wc -l)" ;;
  esac
}

read -r -a tools <<<"${TOOLS:-pictaro pictaro-fast wget httrack}"
declare -A wall cpu pics
for _ in $(seq 1 "$runs"); do
  for tool in "${tools[@]}"; do
    run_once "$tool" >"$work/result"
    read -r w c p <"$work/result"
    [[ "$p" -eq 300 ]] || echo "$tool fetched $p of 300 pictures" >&2
    wall[$tool]=$(awk -v a="$w" -v b="${wall[$tool]:-$w}" 'BEGIN { print (a < b ? a : b) }')
    cpu[$tool]=$(awk -v a="$c" -v b="${cpu[$tool]:-$c}" 'BEGIN { print (a < b ? a : b) }')
    pics[$tool]=$p
  done
done

print_times() {
  local floor=$((levels * 3))
  echo "99 pages on $levels levels and 300 pictures from 127.0.0.1, best of $runs"
  printf '%-13s %8s %8s %9s\n' tool wall_s cpu_s pictures
  for tool in "${tools[@]}"; do
    printf '%-13s %8.2f %8.2f %9d\n' "$tool" "${wall[$tool]}" "${cpu[$tool]}" "${pics[$tool]}"
  done
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
  echo "cpu  pictaro/wget:            $(ratio "${cpu[pictaro]:-0}" "${cpu[wget]:-0}")  (goal <= 2)"
  echo "wall pictaro/(levels x 3 s):  $(ratio "${wall[pictaro]:-0}" "$floor")  (goal <= 1.2)"
  echo "cpu  pictaro/httrack:         $(ratio "${cpu[pictaro]:-0}" "${cpu[httrack]:-0}")"
  echo "wall pictaro-fast/wget:       $(ratio "${wall[pictaro-fast]:-0}" "${wall[wget]:-0}")"
  echo "wall pictaro-fast/httrack:    $(ratio "${wall[pictaro-fast]:-0}" "${wall[httrack]:-0}")"
  echo "cpu  pictaro-fast/wget:       $(ratio "${cpu[pictaro-fast]:-0}" "${cpu[wget]:-0}")"
}
if ((runs > 0)); then print_times; fi

[[ "$syscalls" == 1 ]] || exit 0
# The traced round. The driver and morvane are traced apart; morvane is stopped
# through its own process, which strace started.
calls=openat,open,creat,fsync,fdatasync,sync_file_range,sync,syncfs,rename,renameat,renameat2
tracer=(strace -f -qq -e trace="$calls")
trace_once() {
  local tool=$1 out
  run=$((run + 1))
  out="$work/run$run"
  mkdir -p "$out"
  case "$tool" in
    pictaro)
      export XDG_CONFIG_HOME="$out/config" XDG_RUNTIME_DIR="$out/run"
      mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
      "$morvane" --dir "$out/nm" --register >/dev/null
      "${tracer[@]}" -o "$work/trace-morvane" "$morvane" --dir "$out/nm" >"$out/morvane.out" &
      local strace_pid=$!
      for _ in $(seq 1 100); do
        nm_pid=$(pgrep -P "$strace_pid" || true)
        [[ -n "$nm_pid" ]] && break
        sleep 0.1
      done
      "${tracer[@]}" -o "$work/trace-pictaro" "$driver" "$out/program" --new Bench "$start" 9 99 300 >/dev/null
      kill "$nm_pid"
      wait "$strace_pid" || true
      nm_pid=""
      grep -cE "^[0-9A-Fa-f]+ (done|failed|cancelled)" "$out/morvane.out" || true ;;
    wget)
      "${tracer[@]}" -o "$work/trace-wget" wget -q -r -l 9 -A "$img_ext" -P "$out" "$start" || true ;;
    httrack)
      local filters=()
      for ext in ${img_ext//,/ }; do filters+=("+*.$ext"); done
      "${tracer[@]}" -o "$work/trace-httrack" httrack "$start" -O "$out" -r10 -%e0 -s0 -q -Q -I0 -%! -%N0 -%c1000 \
        -A1000000000 "${filters[@]}" >/dev/null 2>&1 || true ;;
  esac
  echo "$out"
}

traced_tools=()
for tool in pictaro wget httrack; do
  [[ " ${tools[*]} " == *" $tool "* ]] && traced_tools+=("$tool")
done
[[ ${#traced_tools[@]} -gt 0 ]] || exit 0
declare -A folder
jobs=0
for tool in "${traced_tools[@]}"; do
  trace_once "$tool" >"$work/result"
  if [[ "$tool" == pictaro ]]; then
    jobs=$(head -1 "$work/result")
    folder[$tool]=$(tail -1 "$work/result")
  else
    folder[$tool]=$(cat "$work/result")
  fi
done
# wget and httrack have no jobs: their figures are divided by the crawl's jobs,
# the pages and pictures of the same site.
[[ "$jobs" -gt 0 ]] || jobs=$((99 + 300))
echo
echo "file calls per job under strace ($jobs jobs): opens of the run's own files, syncs, renames"
printf '%-8s %7s %7s %8s\n' side opens syncs renames
declare -A figures
for side in pictaro morvane wget httrack; do
  tool=$side
  [[ "$side" == morvane ]] && tool=pictaro
  [[ -n "${folder[$tool]:-}" ]] || continue
  figures[$side]=$(python3 "$root/bench/syscalls.py" "$work/trace-$side" "$jobs" "${folder[$tool]}")
  read -r o s r <<<"${figures[$side]}"
  printf '%-8s %7.2f %7.2f %8.2f\n' "$side" "$o" "$s" "$r"
done
if [[ -n "${figures[pictaro]:-}" ]]; then
  read -r o1 s1 r1 <<<"${figures[pictaro]}"
  read -r o2 s2 r2 <<<"${figures[morvane]}"
  awk -v o="$o1" -v p="$o2" -v s="$s1" -v t="$s2" -v r="$r1" -v q="$r2" \
    'BEGIN { printf "%-8s %7.2f %7.2f %8.2f  (goal: opens <= 10, syncs <= 1)\n", "both", o + p, s + t, r + q }'
fi
if [[ -n "${TRACES:-}" ]]; then
  mkdir -p "$TRACES"
  cp "$work"/trace-* "$TRACES"/
fi
