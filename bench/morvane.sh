#!/usr/bin/env bash
# The download manager against wget (sequential) and aria2c (6 at a time) on one
# local site: 300 pictures of about 200 KB and 99 pages served on 127.0.0.1.
# Prints wall and CPU time (user + system) of each, best of a few runs, and the
# ratios. Usage: bench/morvane.sh [path/to/morvane]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
morvane=${1:-$root/build/release/outside/morvane/morvane}
runs=${RUNS:-3}
for tool in "$morvane" wget aria2c python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps.sh --bench)" >&2; exit 1; }
done

work=$(mktemp -d)
server=""
cleanup() {
  [[ -n "$server" ]] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The site.
mkdir -p "$work/site/pics" "$work/site/pages"
for i in $(seq 1 300); do
  head -c $((190000 + i * 67)) /dev/urandom >"$work/site/pics/p$i.jpg"
done
for i in $(seq 1 99); do
  {
    echo "<html><head><title>Page $i</title></head><body>"
    for j in $(seq 1 100); do echo "<p><a href=\"../pics/p$j.jpg\"><img src=\"../pics/p$j.jpg\"></a> text $i $j</p>"; done
    echo "</body></html>"
  } >"$work/site/pages/page$i.htm"
done
source "$root/bench/serve.sh"
serve_folder "$work/site"
base="http://127.0.0.1:$port"
{
  for i in $(seq 1 300); do echo "$base/pics/p$i.jpg"; done
  for i in $(seq 1 99); do echo "$base/pages/page$i.htm"; done
} >"$work/urls.txt"
total_bytes=$(du -cb "$work"/site/pics/* "$work"/site/pages/* | tail -1 | cut -f1)

# Jobs for the download manager, written as the submitting program writes them:
# state file first, then the job file; pages into a temp folder as JobId.htm.
write_jobs() {
  local d=$1 out=$2 n=$((0x10000001)) url id loc file folder
  mkdir -p "$d/Data/Jobs" "$d/Data/State" "$d/Data/Partial" "$out/pics" "$out/temp"
  while read -r url; do
    id=$(printf '%08X' $n); loc=$(printf '%08X' $((n + 1))); n=$((n + 2))
    if [[ "$url" == *.jpg ]]; then file=${url##*/}; folder="$out/pics/"; else file="$id.htm"; folder="$out/temp/"; fi
    printf '[STATE]\r\nState=2\r\n' >"$d/Data/State/$id.nmc"
    printf '[LOCATIONS]\r\n%s=%s\r\n[SETTINGS]\r\nLocID=%s\r\nTitle=<Pictaro: bench>\r\nLocalFile=%s\r\nLocalFolder=%s\r\nReferer=\r\nUserAgent=Pictaro/1.1\r\n' \
      "$loc" "$url" "$loc" "$file" "$folder" >"$d/Data/Jobs/$id.nmj"
  done <"$work/urls.txt"
}

# Runs one tool once into a fresh folder; prints "wall cpu bytes". Earlier runs'
# files stay until the end, so that no run pays for deleting another's.
run=0
run_once() {
  local tool=$1
  run=$((run + 1))
  local out="$work/run$run/out" d="$work/run$run/nm"
  mkdir -p "$out"
  [[ "$tool" == morvane ]] && write_jobs "$d" "$out"
  sync
  case "$tool" in
    morvane)
      /usr/bin/time -f '%e %U %S' -o "$work/time" "$morvane" --dir "$d" --exit-when-idle >/dev/null
      local done_jobs
      done_jobs=$(grep -l 'State=8' "$d"/Data/State/*.nmc | wc -l)
      [[ $done_jobs -eq 399 ]] || echo "morvane finished only $done_jobs of 399 jobs" >&2 ;;
    wget)
      /usr/bin/time -f '%e %U %S' -o "$work/time" wget -q -i "$work/urls.txt" -P "$out" ;;
    aria2c)
      /usr/bin/time -f '%e %U %S' -o "$work/time" aria2c -q -j6 -i "$work/urls.txt" -d "$out" ;;
  esac
  local bytes
  bytes=$(find "$out" -type f -printf '%s\n' | awk '{ n += $1 } END { print n + 0 }')
  read -r wall user sys <"$work/time"
  echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') $bytes"
}

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
# Rounds of one run per tool, so that a busy moment of the machine does not
# fall on one tool only; each tool keeps its best wall and CPU time.
declare -A wall cpu
for _ in $(seq 1 "$runs"); do
  for tool in morvane wget aria2c; do
    run_once "$tool" >"$work/result"
    read -r w c bytes <"$work/result"
    [[ "$bytes" -eq "$total_bytes" ]] || echo "$tool fetched $bytes of $total_bytes bytes" >&2
    wall[$tool]=$(awk -v a="$w" -v b="${wall[$tool]:-$w}" 'BEGIN { print (a < b ? a : b) }')
    cpu[$tool]=$(awk -v a="$c" -v b="${cpu[$tool]:-$c}" 'BEGIN { print (a < b ? a : b) }')
  done
done

echo "399 jobs (300 pictures, 99 pages, $((total_bytes / 1024)) KiB) from 127.0.0.1, best of $runs"
printf '%-8s %8s %8s\n' tool wall_s cpu_s
for tool in morvane wget aria2c; do printf '%-8s %8.2f %8.2f\n' "$tool" "${wall[$tool]}" "${cpu[$tool]}"; done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "wall morvane/aria2c: $(ratio "${wall[morvane]}" "${wall[aria2c]}")  (goal <= 1)"
echo "cpu  morvane/wget:   $(ratio "${cpu[morvane]}" "${cpu[wget]}")  (goal <= 1)"
echo "wall morvane/wget:   $(ratio "${wall[morvane]}" "${wall[wget]}")"
echo "cpu  morvane/aria2c: $(ratio "${cpu[morvane]}" "${cpu[aria2c]}")"
