#!/usr/bin/env bash
# Installs what is missing, builds everything and starts the main program.
# Without a display the program runs under a virtual X server (xvfb-run).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh" normal

launch() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1024x768x24" "$@"; fi
}

program="${1:-ORVPanel}"
case "$program" in
  # The simulated FireWire bus unless the caller chose one (ORV_FW_BUS=real for the cards).
  ORVPanel) exe="$here/build/apps/orvpanel/ORVPanel"; export ORV_FW_BUS="${ORV_FW_BUS:-sim}" ;;
  tvl_cpl)  exe="$here/build/apps/tvl_cpl/tvl_cpl" ;;
  *) echo "unknown program: $program (ORVPanel or tvl_cpl)" >&2; exit 2 ;;
esac
shift || true
if [ ! -x "$exe" ]; then
  echo "Built everything in $here/build; $program is not part of the tree yet, so there is nothing to start."
  [ -x "$here/build/apps/tvl_cpl/tvl_cpl" ] && echo "The card panel runs with: scripts/run.sh tvl_cpl"
  exit 0
fi
launch "$exe" "$@"
