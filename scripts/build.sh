#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [normal|address|thread|release] [build-type]
# ORV_TARGETS="a b" builds only those targets (and what they need).
# Build folders:
#   build          normal: g++, Debug by default, tests and benchmarks
#   build-asan     address: clang, AddressSanitizer+UndefinedBehaviorSanitizer, with
#                  libFuzzer's coverage hooks: every test and the fuzz programs of fuzz/
#   build-tsan     thread: clang, ThreadSanitizer: the tests whose code meets threads
#   build-release  release: g++, Release: the two programs and the benchmarks, no tests
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-normal}"
type="${2:-}"
options=()
compilers=()
case "$flavour" in
  normal)  dir="$here/build";         san=none;    type="${type:-Debug}" ;;
  address) dir="$here/build-asan";    san=address; type="${type:-Debug}" ;;
  thread)  dir="$here/build-tsan";    san=thread;  type="${type:-Debug}" ;;
  release) dir="$here/build-release"; san=none;    type="${type:-Release}"
           options=(-DORV_BUILD_TESTS=OFF) ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
case "$flavour" in
  address|thread)
    # The sanitizer builds use clang, which compiles them in half the time g++ takes (the
    # release build keeps g++ and its warnings). Line tables are all a sanitizer report
    # needs, and they compile and link far faster than full debug information; lld links
    # the large test programs in a fraction of the time of the default linker.
    compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
    options=(-DCMAKE_C_FLAGS_DEBUG="-O0 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -gline-tables-only")
    if command -v ld.lld >/dev/null 2>&1; then
      options+=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
    fi
    # A folder configured earlier with another compiler cannot be switched in place.
    if [ -f "$dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++$' "$dir/CMakeCache.txt"; then
      rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi ;;
esac
jobs="${ORV_JOBS:-$(nproc)}"
# A developer machine with ccache rebuilds JUCE in seconds; CI starts cold and has none.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros,pch_defines,include_file_mtime,include_file_ctime}"
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
bench=OFF
case "$flavour" in normal|release) bench=ON ;; esac
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORV_SANITIZE="$san" \
  "${compilers[@]}" "${launcher[@]}" "${options[@]}" -DORV_BUILD_BENCH="$bench" >/dev/null
targets=()
for target in ${ORV_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j "$jobs" "${targets[@]}"
