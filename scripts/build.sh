#!/usr/bin/env bash
# Configures and builds one flavour of the project into build/<flavour>.
#   release   optimised, with line tables: the program, its tools, tests,
#             benchmarks (full debug info, slower to build: add
#             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG"
#             -DPICTARO_TESTS_FULL_DEBUG_INFO=ON)
#   sanitize  the window-free libraries and their tests under ASan and UBSan,
#             and the libFuzzer targets on the same libraries, built with clang-14
#   fuzz      the libFuzzer targets alone
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
dir="$root/build/$flavour"

targets=()
case "$flavour" in
  release)
    # Line tables name files and lines in a backtrace or a profile; the
    # package strips them in any case.
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG") ;;
  sanitize)
    # Assertions on, line tables only: a sanitizer's report names files and
    # lines, and full debug info would double the build.
    options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only
             -DCMAKE_CXX_COMPILER=clang++-14
             -DPICTARO_SANITIZE=ON -DPICTARO_FUZZ=ON -DPICTARO_WITH_QT=OFF -DPICTARO_BENCH=OFF) ;;
  fuzz)
    options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14
             -DPICTARO_FUZZ=ON -DPICTARO_WITH_QT=OFF -DPICTARO_BENCH=OFF)
    targets=(--target fuzz_targets) ;;
  *)
    echo "unknown flavour: $flavour (release, sanitize or fuzz)" >&2
    exit 2 ;;
esac

werror=OFF
[[ -n "${CI:-}" || -n "${PICTARO_WERROR:-}" ]] && werror=ON
cmake -S "$root" -B "$dir" -G Ninja -DPICTARO_WERROR=$werror "${options[@]}" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
