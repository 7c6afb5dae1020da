#!/usr/bin/env bash
# Runs a test program on a virtual X display (Xvfb) of its own, and ends the display with
# it. Programs that open windows then never share a display: two of them run side by side
# without taking each other's keyboard focus or waking each other's loops. Where Xvfb is
# missing the program runs on the display it was given.
#   scripts/on-own-display.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
fifo="$(mktemp -u)"
mkfifo "$fifo" || exit 1
# Xvfb writes its display number to -displayfd once it takes clients; it takes the first
# number no other server holds.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
trap 'exit 143' TERM INT
number=""
read -r -t 30 number <"$fifo"
rm -f "$fifo"
if [ -z "$number" ]; then
  echo "on-own-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
"$@"
