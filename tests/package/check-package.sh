#!/usr/bin/env bash
# The Debian package as a user gets it. Built from the release build (nothing
# is compiled again), its contents and metadata are checked (the file list, the
# dependencies, lintian, desktop-file-validate, appstreamcli); then it is
# unpacked into a temporary root and run from there, offscreen, on a temporary
# home: the installed program registers the installed download manager for the
# new user, the download manager is started as the program's offer starts it,
# and the installed program crawls a short project of the installed web site,
# whose pictures land in the user's own data folder. Nothing outside the
# temporary folder changes, the unpacked installation included.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build="$root/build/release"
work=$(mktemp -d)
started=$SECONDS

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "package check failed: $*" >&2
  for log in "$work"/*.log; do
    [[ -s "$log" ]] && { echo "--- $(basename "$log")"; tail -n 30 "$log"; } >&2
  done
  exit 1
}

# Waits until the command succeeds, for at most the given seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

echo "-- building the package"
deb=$(bash "$root/scripts/package.sh" | tail -n 1)
[[ -f "$deb" ]] || fail "no package built"
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"

# From here on, everything runs on a new user's temporary home.
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen
unset MORVANE_HOME
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

echo "-- contents"
dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | sort >"$work/contents"
expected=(
  /usr/bin/pictaro /usr/bin/morvane /usr/bin/pictaro-probe /usr/bin/regtool
  /usr/lib/pictaro/pictaro /usr/lib/pictaro/pictaro.htm /usr/lib/pictaro/advert.dll
  /usr/lib/pictaro/installed-for-everyone
  /usr/lib/pictaro/website/pictaro-website /usr/lib/pictaro/website/site
  /usr/share/pictaro/website/site/sample.html
  /usr/lib/morvane/morvane /usr/lib/morvane/installed-for-everyone
  /usr/lib/systemd/user/morvane.service /usr/lib/systemd/user/pictaro-website.service
  /usr/share/applications/pictaro.desktop
  /usr/share/metainfo/example.pictaro.Pictaro.metainfo.xml
  /usr/share/man/man1/pictaro.1.gz /usr/share/man/man1/pictaro-probe.1.gz
  /usr/share/man/man1/morvane.1.gz
  /usr/share/doc/pictaro/copyright /usr/share/doc/pictaro/changelog.gz
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/pictaro.png")
done
for path in "${expected[@]}"; do
  grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
outside=$(grep -v '^/usr\(/\|$\)' "$work/contents" | grep -vx '/\?' || true)
[[ -z "$outside" ]] || fail "the package installs outside /usr: $outside"
echo "$(wc -l <"$work/contents") entries, the ${#expected[@]} expected ones among them"

depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libcurl4 qt6-qpa-plugins; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package"
done

echo "-- lintian"
lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian reports errors"
grep -v '^running with root privileges' "$work/lintian.log" || true
echo "lintian: $(grep -c '^E:' "$work/lintian.log" || true) errors," \
  "$(grep -c '^W:' "$work/lintian.log" || true) warnings," \
  "$(grep -c '^[IPX]:' "$work/lintian.log" || true) notes"

echo "-- desktop entry and metainfo"
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
desktop-file-validate "$usr/share/applications/pictaro.desktop" || fail "desktop entry"
grep -qx 'Exec="/usr/bin/pictaro"' "$usr/share/applications/pictaro.desktop" ||
  fail "the desktop entry does not start /usr/bin/pictaro"
appstreamcli validate --no-net "$usr/share/metainfo/example.pictaro.Pictaro.metainfo.xml" ||
  fail "metainfo"
grep -qx "ExecStart=/usr/lib/morvane/morvane" "$usr/lib/systemd/user/morvane.service" ||
  fail "the download manager's service does not start the installed one"
for page in pictaro pictaro-probe morvane; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [[ -z "$warnings" ]] || fail "manual page $page: $warnings"
done
# Nothing installed points back into the build.
leaked=$(grep -rlF "$root" "$work/root" || true)
[[ -z "$leaked" ]] || fail "installed files name the build folder: $leaked"

echo "-- the installed programs, on a new user's folders"
data="$XDG_DATA_HOME/pictaro"
snapshot() { (cd "$work/root" && find . -printf '%p %s %m %T@\n' | sort); }
installed=$(snapshot)
regtool="$usr/bin/regtool"
app_paths='SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Morvane.exe'

"$usr/lib/pictaro/website/pictaro-website" --port 0 >"$work/website.log" 2>&1 &
pids+=($!)
wait_for 20 grep -q '^Serving ' "$work/website.log" || fail "the web site did not start"
site=$(sed -n 's|^Serving .* at \(http://127\.0\.0\.1:[0-9]*\)/$|\1|p' "$work/website.log")

# A process catches SIGTERM once the program's start-up is over.
catches_sigterm() {
  local mask
  mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$1/status" 2>/dev/null) || return 1
  [[ -n "$mask" ]] && (((0x$mask >> 14) & 1))
}
stop_program() {
  kill -TERM "$1"
  local status=0
  wait "$1" || status=$?
  ((status == 0)) || fail "pictaro ended with status $status"
}

# 1. The first start: the starter registers the installed download manager for
# this user. This shell holds the download manager's window class meanwhile
# (the lock file the platform layer keeps for it), as when one runs, so that
# the program does not stop at its offer to start it.
mkdir -m 0700 "$XDG_RUNTIME_DIR/pictaro-windows"
exec {window}>"$XDG_RUNTIME_DIR/pictaro-windows/TBasket.lock"
flock -x "$window"
"$usr/bin/pictaro" >"$work/pictaro-first.log" 2>&1 &
program=$!
pids+=($program)
wait_for 60 catches_sigterm "$program" || fail "pictaro did not start"
[[ -f "$data/PicIdx.htm" && -d "$data/Temp" && -d "$data/Projects" ]] ||
  fail "pictaro did not make its folders in $data"
registered=$("$regtool" get HKLM "$app_paths" '')
[[ "$registered" == "$XDG_DATA_HOME/morvane/morvane" ]] ||
  fail "the download manager registered is $registered"
stop_program "$program"
grep -qF "ProjDir=$data/Projects/" "$data/pictaro.ini" || fail "settings not in $data"
exec {window}>&-

# 2. "Start it now?": the registered download manager, started without
# arguments, runs on the user's own data folder.
"$registered" >"$work/morvane.log" 2>&1 &
pids+=($!)
wait_for 20 sh -c '"$1" --status | grep -q "^Net Morvane in $2 is running"' - \
  "$usr/bin/morvane" "$XDG_DATA_HOME/morvane" || fail "the download manager did not start"

# 3. A project of the sample gallery, as the new-project dialog makes it, for
# the installed program to crawl: one link level, 3 pages, 10 pictures.
project="$data/Projects/Sample"
"$build/tests/package/package_new_project" "$data" Sample "$site/sample.html" 1 3 10 ||
  fail "the project could not be made"
"$usr/bin/pictaro" >"$work/pictaro.log" 2>&1 &
program=$!
pids+=($program)
wait_for 60 catches_sigterm "$program" || fail "pictaro did not start again"
pictures() { find "$project" -maxdepth 1 -type f ! -name Project.dat | wc -l; }
# Settled: every picture is there (so no job can be added any more), no job is
# waiting or being fetched, and no delivered page waits in Temp. A page is
# delivered before its job is done, so Temp is looked at after the jobs.
settled() {
  local jobs
  (($(pictures) == 10)) && jobs=$("$usr/bin/morvane" --status) &&
    ! grep -qE '^[0-9A-F]{8}  [23] ' <<<"$jobs" && [[ -z "$(find "$data/Temp" -type f)" ]]
}
wait_for 120 settled || fail "the crawl did not settle: $(pictures) pictures"
stop_program "$program"
[[ ! -e "$project/Project.dat" ]] || fail "the finished project was not retired at close"
# Every picture is a picture of the site, whole.
(cd "$usr/share/pictaro/website/site" && find . -type f -exec md5sum {} +) | cut -d' ' -f1 |
  sort -u >"$work/site-sums"
for picture in "$project"/*; do
  grep -qx "$(md5sum <"$picture" | cut -d' ' -f1)" "$work/site-sums" ||
    fail "$(basename "$picture") is not a file of the site"
done
echo "$(pictures) pictures in $project"

[[ "$(snapshot)" == "$installed" ]] || fail "running the programs changed the installation"
echo "package check passed in $((SECONDS - started)) s"
