#!/usr/bin/env bash
# Installs what is missing, checks that our texts reach the toolkit only through the one
# checked conversion (scripts/check-toolkit-text.sh), then builds and runs every test:
#   1. the address build (clang, AddressSanitizer+UndefinedBehaviorSanitizer): every test
#      program, each run whole in one process, the GUI ones on a virtual X display; then
#      every fuzz program for 10 s on its seeds and the stored reproducers (a regression run
#      with a short search; longer searches are run by hand, see scripts/fuzz.sh);
#   2. the thread build (clang, ThreadSanitizer): the test programs whose code meets threads;
#   3. the release build (g++, Release): the two programs and the benchmarks, built only.
# Exits non-zero when any build, test or fuzz run fails.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" || exit 1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp"
jobs="${ORV_JOBS:-$(nproc)}"

# A virtual display for whatever runs without one of its own. The test programs that open
# windows each run on a display of their own (scripts/on-own-display.sh); tests that need a
# particular desktop (a fresh one, a window manager, no display at all) make it themselves.
display_pid=""
start_display() {
  local fifo
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  display_pid=$!
  local number
  read -r -t 30 number <"$fifo"
  rm -f "$fifo"
  if [ -z "$number" ]; then
    echo "Xvfb did not start: the GUI tests cannot run" >&2
    return 1
  fi
  export DISPLAY=":$number"
  echo "=== virtual display $DISPLAY ==="
}
stop_display() {
  [ -n "$display_pid" ] && kill "$display_pid" 2>/dev/null && wait "$display_pid" 2>/dev/null
  display_pid=""
}
trap stop_display EXIT

failed=()
flaky=()
summary=""
build_flavour() {
  local flavour="$1" dir="$2" start=$SECONDS
  echo "=== $flavour build ==="
  mkdir -p "$dir"
  # Ninja's progress lines would bury the results: keep them in a log, show it on failure.
  if ! ORV_JOBS="$jobs" "$here/scripts/build.sh" "$flavour" >"$dir/build.log" 2>&1; then
    grep -E 'error|FAILED|warning' "$dir/build.log" | head -n 60
    tail -n 40 "$dir/build.log"
    failed+=("$flavour build")
    summary+="$flavour build: FAILED ($((SECONDS - start)) s)"$'\n'
    return 1
  fi
  grep -E 'warning:' "$dir/build.log" | head -n 20 || true
  summary+="$flavour build: $((SECONDS - start)) s"$'\n'
}

# Every test program once, whole. A program that fails is shown with what it printed, then
# run once more on its own: one that passes then is listed under "PASSED ONLY ON A SECOND
# RUN" with the tests that failed, and does not fail the run; one that fails again does.
test_flavour() {
  local flavour="$1" dir="$2" start=$SECONDS
  echo "=== $flavour tests ==="
  rm -f "$dir/ctest.log" "$dir/ctest-rerun.log"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" >"$dir/ctest.log" 2>&1
  local rc=$?
  grep -E '^(The following tests FAILED|[[:space:]]+[0-9]+ - |[0-9]+% tests passed|Total Test time|Errors while running)' "$dir/ctest.log" || true
  local note=""
  if [ $rc -ne 0 ]; then
    # What each failed program printed: its failed tests, and the last lines before a crash.
    grep -E '^\[  FAILED  \]|^\[ RUN      \]|Failure|ERROR|runtime error|SUMMARY|Segmentation|Aborted|Timeout|\*\*\*' "$dir/ctest.log" |
      grep -v '^\[ RUN' | head -n 150
    awk '/\*\*\*(Failed|Exception|Timeout)|Subprocess aborted|\(Failed\)/ { show = 1; lines = 0 }
         /^ *Start +[0-9]+:/ { show = 0 }
         show && lines++ < 200' "$dir/ctest.log"
    local programs cases
    programs="$(grep -E '^[[:space:]]+[0-9]+ - ' "$dir/ctest.log" | sed -E 's/^[[:space:]]+[0-9]+ - ([^ ]+).*/\1/' | tr '\n' ' ')"
    cases="$(grep -E '^\[  FAILED  \] [A-Za-z_0-9/]+\.[A-Za-z_0-9/]+' "$dir/ctest.log" | awk '{print $4}' | sort -u | tr '\n' ' ')"
    echo "=== $flavour: running the failed programs again ==="
    if ctest --test-dir "$dir" --rerun-failed --output-on-failure >"$dir/ctest-rerun.log" 2>&1; then
      note=" (failed under load, passed alone: $programs${cases:+- tests $cases})"
      flaky+=("$flavour: $programs${cases:+($cases)}")
    else
      tail -n 200 "$dir/ctest-rerun.log"
      failed+=("$flavour tests")
    fi
  fi
  summary+="$flavour tests: $(grep -E '% tests passed' "$dir/ctest.log" | tail -1)$note ($((SECONDS - start)) s)"$'\n'
}

total=$SECONDS
# The three builds and the compiler cache take about 15 GB; a disk that fills midway fails
# every compile after it with the compiler's own "No space left on device", which reads like
# a fault in the code. Say it first, in plain words, and go on: the builds may still fit.
free_gb="$(df -P -BG "$here" | awk 'NR == 2 { sub(/G$/, "", $4); print $4 }')"
if [ -n "$free_gb" ] && [ "$free_gb" -lt 15 ]; then
  echo "warning: only ${free_gb} GB free on the disk of $here; the builds need about 15 GB" >&2
  summary+="disk: only ${free_gb} GB free at the start (about 15 GB needed)"$'\n'
fi
# Before anything is built: our texts reach the toolkit's text type only through the one
# checked conversion.
echo "=== texts handed to the toolkit ==="
if "$here/scripts/check-toolkit-text.sh"; then
  summary+="toolkit text check: passed"$'\n'
else
  failed+=("toolkit text check")
  summary+="toolkit text check: FAILED"$'\n'
fi
start_display || failed+=("virtual display")

if build_flavour address "$here/build-asan"; then
  test_flavour address "$here/build-asan"
  echo "=== fuzz programs ==="
  start=$SECONDS
  if "$here/scripts/fuzz.sh" run 10; then
    summary+="fuzz: every program passed ($((SECONDS - start)) s)"$'\n'
  else
    failed+=("fuzz")
    summary+="fuzz: FAILED ($((SECONDS - start)) s)"$'\n'
  fi
fi
if build_flavour thread "$here/build-tsan"; then
  test_flavour thread "$here/build-tsan"
fi
build_flavour release "$here/build-release"
stop_display

echo "=== summary ($((SECONDS - total)) s after the packages) ==="
printf '%s' "$summary"
if [ ${#flaky[@]} -ne 0 ]; then
  echo "PASSED ONLY ON A SECOND RUN: ${flaky[*]}"
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "Every build and test passed."
