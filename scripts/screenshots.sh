#!/usr/bin/env bash
# Takes the README's pictures of the real program in a virtual X server:
# docs/screenshots/new-project.png (the new-project dialog, opened for the
# sample project) and docs/screenshots/main-window.png (the window with the
# sample project's pictures, one of them shown). The program is installed
# into a temporary folder and run on a temporary home beside the download
# manager and the product's web site (on its usual port, 8468); the keys and
# clicks are a person's. Run it again whenever the windows change.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/docs/screenshots"

if [[ "${1:-}" != "--inside" ]]; then
  bash "$root/scripts/install-deps.sh" --screenshots
  bash "$root/scripts/build.sh" release
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$0" --inside
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "screenshots: $*" >&2
  exit 1
}
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.3
  done
}
# Saves the X window as a PNG picture.
shoot() { xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng >"$2"; }
window_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [[ -n "$(window_named "$1")" ]]; }

cmake --install "$root/build/release" --prefix "$work/install" >/dev/null
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run"
unset MORVANE_HOME QT_QPA_PLATFORM
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
lib="$work/install/lib"

"$lib/pictaro/website/pictaro-website" >"$work/website.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^Serving ' "$work/website.log" ||
  fail "the web site cannot serve on port 8468: $(cat "$work/website.log")"
"$work/install/bin/morvane" >"$work/morvane.log" 2>&1 &
pids+=($!)
wait_for 20 sh -c '"$1" --status | grep -q " is running"' - "$work/install/bin/morvane" ||
  fail "the download manager did not start"

"$work/install/bin/pictaro" >"$work/pictaro.log" 2>&1 &
pids+=($!)
wait_for 30 has_window '^Pictaro' || fail "no window"
main=$(window_named '^Pictaro')
xdotool windowsize "$main" 960 600 windowmove "$main" 0 0 windowfocus --sync "$main"
sleep 1

# File > Create sample project: the dialog, filled in for the sample gallery.
xdotool key alt+f
sleep 0.5
xdotool key s
wait_for 10 has_window '^Create New Project' || fail "no new-project dialog"
dialog=$(window_named '^Create New Project')
sleep 1
mkdir -p "$out"
shoot "$dialog" "$out/new-project.png"
xdotool windowfocus --sync "$dialog" key Return

# The crawl: until the project has all its pictures and its pages are read.
project="$XDG_DATA_HOME/pictaro/Projects/Sample Project"
settled() {
  local jobs
  [[ -d "$project" ]] && jobs=$("$work/install/bin/morvane" --status) &&
    ! grep -qE '^[0-9A-F]{8}  [23] ' <<<"$jobs" &&
    [[ -z "$(find "$XDG_DATA_HOME/pictaro/Temp" -type f)" ]]
}
sleep 3
wait_for 180 settled || fail "the sample project did not finish"
echo "$(find "$project" -type f ! -name Project.dat | wc -l) pictures"

# Select the project, then click its first thumbnail.
xdotool mousemove --window "$main" 40 105 click 1
sleep 3
xdotool mousemove --window "$main" 145 110 click 1
sleep 3
shoot "$main" "$out/main-window.png"
echo "saved $out/new-project.png and $out/main-window.png"
