#!/usr/bin/env bash
# Installs what is missing, builds one program and starts it.
#   bash scripts/run.sh [ORVPanel|tvl_cpl] [arguments for the program]
# The build is a Release build of the program and what it needs only, in build-release/
# (the test builds live in their own folders). Without a display the program runs on a
# virtual one (scripts/show-window.sh): it says so, saves a screenshot of the window once
# it is drawn and prints where.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

program="${1:-ORVPanel}"
case "$program" in
  # The simulated FireWire bus unless the caller chose one (ORV_FW_BUS=real for the cards).
  ORVPanel) exe="$here/build-release/apps/orvpanel/ORVPanel"; export ORV_FW_BUS="${ORV_FW_BUS:-sim}" ;;
  tvl_cpl)  exe="$here/build-release/apps/tvl_cpl/tvl_cpl" ;;
  *) echo "unknown program: $program (ORVPanel or tvl_cpl)" >&2; exit 2 ;;
esac
shift || true

"$here/scripts/install-deps.sh"
echo "Building $program (Release, in build-release/; the first build takes a while, see the README)..."
ORV_TARGETS="$program" "$here/scripts/build.sh" release
echo "Built $exe"

if [ -n "${DISPLAY:-}" ]; then
  exec "$exe" "$@"
fi
exec "$here/scripts/show-window.sh" "$exe" "$@"
