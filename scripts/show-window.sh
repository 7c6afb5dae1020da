#!/usr/bin/env bash
# Runs a program with windows on a virtual X display of its own, for a machine without a
# display: says so, waits until the window is drawn, saves a screenshot beside the program
# and prints its path, then runs until Ctrl-C (or until the program ends by itself).
#   scripts/show-window.sh <program> [arguments]
set -euo pipefail
exe="$1"
shift
name="$(basename "$exe")"
shot="$(cd "$(dirname "$exe")" && pwd)/$name-screenshot.png"
work="$(mktemp -d)"
xvfb=""
pid=""

finish() {
  trap - EXIT INT TERM
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM

# The server picks a free display and writes its number once it takes clients. It runs in
# a session of its own, out of reach of the terminal's Ctrl-C: the program is ended first,
# in order, and the display after it (a display that went first would take the program
# down with it, with no orderly end). It does not reset when its last client leaves
# (-noreset): the screenshots below each connect and leave, and a server resetting after
# one closes a connection that came in meanwhile without a word, the program's own or the
# next screenshot's.
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -br -noreset -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.2
done
if [ ! -s "$work/display" ]; then
  echo "The virtual display did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
display=":$(head -n 1 "$work/display")"
echo "No display here: $name runs on a virtual display ($display) of its own."

capture() { DISPLAY="$display" xwd -root -silent | xwdtopnm 2>/dev/null >"$1"; }
capture "$work/empty.ppm"

DISPLAY="$display" "$exe" "$@" &
pid=$!

# Drawn: the screen differs from the empty one and stays the same for half a second.
drawn=""
capture "$work/previous.ppm"
for _ in $(seq 120); do
  sleep 0.5
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid" && code=0 || code=$?
    pid=""
    echo "$name ended (exit code $code) before its window was drawn." >&2
    exit "$code"
  fi
  capture "$work/now.ppm"
  if ! cmp -s "$work/now.ppm" "$work/empty.ppm" && cmp -s "$work/now.ppm" "$work/previous.ppm"; then
    drawn=yes
    break
  fi
  mv "$work/now.ppm" "$work/previous.ppm"
done
if [ -n "$drawn" ]; then
  pnmtopng <"$work/now.ppm" >"$shot" 2>/dev/null
  echo "Its window, as drawn: $shot"
else
  echo "No window was drawn within a minute." >&2
fi
echo "$name is running. Press Ctrl-C to stop it."
wait "$pid" && code=0 || code=$?
pid=""
exit "$code"
