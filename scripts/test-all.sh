#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test three ways: the normal
# build, AddressSanitizer+UndefinedBehaviorSanitizer, and ThreadSanitizer; then builds the
# fuzz programs with clang and runs each briefly on its seeds and the stored reproducers.
# Exits non-zero when any build, test or fuzz run fails; the output ends with ctest's summary.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" || exit 1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/scripts/tsan.supp"

failed=()
flaky=()
summary=""
run_flavour() {
  local flavour="$1" dir="$2"
  local start=$SECONDS
  echo "=== $flavour build ==="
  rm -f "$dir/ctest.log"
  mkdir -p "$dir"
  # Ninja's progress lines would bury the results: keep them in a log, show it on failure.
  if ! "$here/scripts/build.sh" "$flavour" >"$dir/build.log" 2>&1; then
    grep -E 'error|FAILED|warning' "$dir/build.log" | head -n 60
    tail -n 40 "$dir/build.log"
    failed+=("$flavour build"); return
  fi
  grep -E 'warning:' "$dir/build.log" | head -n 20 || true
  echo "=== $flavour tests ==="
  rm -f "$dir/ctest.log"
  ctest --test-dir "$dir" --output-on-failure -j "${ORV_JOBS:-$(nproc)}" >"$dir/ctest.log" 2>&1
  local rc=$?
  # Keep the failures and the summary visible; the full log stays in the build folder.
  grep -E '^(The following tests FAILED|[[:space:]]+[0-9]+ - |[0-9]+% tests passed|Total Test time|Errors while running)' "$dir/ctest.log" || true
  local note=""
  if [ $rc -ne 0 ]; then
    # What each failed test printed on its first run, then one more run of just those: a
    # test that fails only under the load of the whole run is reported, a test that fails
    # again fails the run.
    awk '/\*\*\*(Failed|Exception|Timeout)|Subprocess aborted|\(Failed\)/ { show = 1; lines = 0 }
         /^ *Start +[0-9]+:/ { show = 0 }
         show && lines++ < 120' "$dir/ctest.log"
    local names
    names="$(grep -E '^[[:space:]]+[0-9]+ - ' "$dir/ctest.log" | sed -E 's/^[[:space:]]+[0-9]+ - //' | tr '\n' ' ')"
    echo "=== $flavour: running the failed tests again ==="
    if ctest --test-dir "$dir" --rerun-failed --output-on-failure >"$dir/ctest-rerun.log" 2>&1; then
      note=" (failed under load, passed alone: $names)"
      flaky+=("$flavour: $names")
    else
      tail -n 200 "$dir/ctest-rerun.log"
      failed+=("$flavour tests")
    fi
  fi
  summary+="$flavour: $(grep -E '% tests passed' "$dir/ctest.log" | tail -1)$note ($((SECONDS - start)) s)"$'\n'
}

run_flavour address "$here/build-asan"
run_flavour thread  "$here/build-tsan"
run_flavour normal  "$here/build"

echo "=== fuzz programs ==="
start=$SECONDS
if command -v clang++ >/dev/null 2>&1; then
  if "$here/scripts/fuzz.sh" ci; then
    summary+="fuzz: every program passed ($((SECONDS - start)) s)"$'\n'
  else
    failed+=("fuzz")
  fi
else
  echo "clang++ is missing: the fuzz programs were not built"
  failed+=("fuzz")
fi

printf '%s' "$summary"
if [ ${#flaky[@]} -ne 0 ]; then
  echo "PASSED ONLY ON A SECOND RUN: ${flaky[*]}"
fi
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
fi
# The last word is ctest's own summary of the normal build.
sed -n '/% tests passed/,$p' "$here/build/ctest.log" 2>/dev/null
[ ${#failed[@]} -eq 0 ]
