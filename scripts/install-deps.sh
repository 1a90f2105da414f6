#!/usr/bin/env bash
# Installs the Debian packages the project needs; installs only what is missing,
# so running it again is cheap. Usage: scripts/install-deps.sh [--bench|--screenshots]
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ git ccache clang-format
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libgumbo-dev
  qt6-base-dev qt6-image-formats-plugins
  xvfb xauth xdotool
  dpkg-dev lintian desktop-file-utils appstream man-db
)
case "${1:-}" in
  # Peers and corpora that only the benchmarks use.
  --bench) packages+=(wget httrack aria2 time python3 strace debian-reference-en python3-doc) ;;
  # What the screenshots of the README are taken with.
  --screenshots) packages+=(x11-apps netpbm) ;;
esac

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Installing them needs root, and this machine has no sudo. Run this as root:" >&2
    echo "    su -c 'bash $(cd "$(dirname "$0")" && pwd)/$(basename "$0") $*'" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
