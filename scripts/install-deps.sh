#!/usr/bin/env bash
# Installs the Debian packages the project needs; installs only what is missing,
# so running it again is cheap. Usage: scripts/install-deps.sh [--bench]
set -euo pipefail

packages=(
  cmake ninja-build pkg-config g++ git ccache
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libicu-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev libgumbo-dev
  qt6-base-dev qt6-image-formats-plugins
  xvfb xauth
)
# Peers and corpora that only the benchmarks use.
if [[ "${1:-}" == "--bench" ]]; then
  packages+=(wget httrack aria2 time python3 strace debian-reference-en python3-doc)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
