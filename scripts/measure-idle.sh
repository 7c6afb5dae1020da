#!/usr/bin/env bash
# Measures what the card panel costs when left alone: it runs the panel on a virtual
# display, shown and then hidden in a (stand-in) notification area, and reports the share
# of one processor and the wake-ups a second over 10 s each.
#   scripts/measure-idle.sh [build folder]      (default: build)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build}"
test="$build/tests/tvl_cpl/tvl_cpl_tests"
[ -x "$test" ] || { echo "build first: $test is missing" >&2; exit 2; }
TVL_IDLE_SECONDS="${TVL_IDLE_SECONDS:-10}" "$test" --gtest_filter='IdleCpu.*' 2>/dev/null | grep '^idle '
