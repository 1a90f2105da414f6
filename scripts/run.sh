#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program with the download
# manager stand-in (and the product's local web site, when built) beside it.
# Both helpers stop when the program ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh" release
bin="$root/build/release"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<MSG
No display: Pictaro is a desktop program and needs one. On a machine without a
screen, run it inside a virtual X server, for example:

    xvfb-run -s '-screen 0 1280x800x24' $0

Everything is built in $bin; pictaro-probe works without a display:
    $bin/shell/pictaro-probe
MSG
  exit 1
fi

helpers=()
stop_helpers() { for pid in "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_helpers EXIT

# The download manager: registers itself at start, so the program finds it.
"$bin/outside/morvane/morvane" &
helpers+=($!)
# The product's web site, for "Create sample project" and the Help menu.
site_port=8468
port_answers() { (exec 3<>"/dev/tcp/127.0.0.1/$site_port") 2>/dev/null; }
if [[ -x "$bin/outside/website/pictaro-website" ]]; then
  if port_answers; then
    echo "Port $site_port is taken: the web site was not started. Unless the program on it" \
         "is pictaro-website, the sample project and the Help menu's pages will not load." >&2
  else
    "$bin/outside/website/pictaro-website" --port "$site_port" &
    site=$!
    helpers+=($site)
    for _ in $(seq 50); do
      port_answers && break
      if ! kill -0 "$site" 2>/dev/null; then
        echo "The web site could not start on port $site_port (see above): the sample" \
             "project and the Help menu's pages will not load." >&2
        break
      fi
      sleep 0.1
    done
  fi
fi

"$bin/shell/pictaro"
