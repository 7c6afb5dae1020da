#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [normal|address|thread|release] [build-type]
# ORV_TARGETS="a b" builds only those targets (and what they need).
# Build folders: build (normal), build-asan, build-tsan, build-release (the programs to
# run, a Release build of its own so that it never fights the test builds).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-normal}"
type="${2:-Debug}"
case "$flavour" in
  normal)  dir="$here/build";         san=none ;;
  address) dir="$here/build-asan";    san=address ;;
  thread)  dir="$here/build-tsan";    san=thread ;;
  release) dir="$here/build-release"; san=none; type="${2:-Release}" ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
jobs="${ORV_JOBS:-$(nproc)}"
# A developer machine with ccache rebuilds JUCE in seconds; CI starts cold and has none.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORV_SANITIZE="$san" "${launcher[@]}" \
  -DORV_BUILD_BENCH="$([ "$flavour" = normal ] && echo ON || echo OFF)" >/dev/null
targets=()
for target in ${ORV_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
