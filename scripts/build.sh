#!/usr/bin/env bash
# Configures and builds one flavour of the tree.
#   scripts/build.sh [normal|address|thread] [build-type]
# Build folders: build (normal), build-asan, build-tsan.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
flavour="${1:-normal}"
type="${2:-Debug}"
case "$flavour" in
  normal)  dir="$here/build";      san=none ;;
  address) dir="$here/build-asan"; san=address ;;
  thread)  dir="$here/build-tsan"; san=thread ;;
  *) echo "unknown flavour: $flavour" >&2; exit 2 ;;
esac
jobs="${ORV_JOBS:-$(nproc)}"
cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DORV_SANITIZE="$san" \
  -DORV_BUILD_BENCH="$([ "$flavour" = normal ] && echo ON || echo OFF)" >/dev/null
cmake --build "$dir" -j "$jobs"
