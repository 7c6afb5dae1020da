#!/usr/bin/env bash
# Builds and runs the fuzz programs of fuzz/ (libFuzzer, clang, ASan+UBSan). They are part of
# the address build (build-asan/, see scripts/build.sh), which compiles every library with
# the fuzzer's coverage hooks.
#   scripts/fuzz.sh build                   configure and build the programs
#   scripts/fuzz.sh run [SECONDS] [NAME...]  run each program (default 20 s; all programs)
#   scripts/fuzz.sh ci                      build, then run every program for 20 s
# A run starts from the program's seeds (written by the program itself into
# build-asan/fuzz-runs/corpus/NAME, which keeps what the runs find) and the stored
# reproducers of past faults in fuzz/reproducers/NAME. ORV_FUZZ_PARALLEL programs run at
# once (default 2), ORV_JOBS compile jobs build them. A crash, a failed check, a leak or an
# input that takes longer than 10 s fails the run; libFuzzer leaves the input in
# build-asan/fuzz-runs/artifacts/.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-asan"
dir="$build/fuzz-runs"
command="${1:-ci}"

build() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed (scripts/install-deps.sh adds it)" >&2
    return 1
  fi
  ORV_TARGETS="orv_fuzz" "$here/scripts/build.sh" address
}

# Runs one program; its output goes to build-asan/fuzz-runs/logs/NAME.log.
run_one() {
  local name="$1" seconds="$2"
  local program="$build/fuzz/${name}_fuzz" corpus="$dir/corpus/$name" log="$dir/logs/$name.log"
  mkdir -p "$corpus" "$dir/artifacts"
  "$program" -orv_seeds="$corpus" >/dev/null || { echo "$name: cannot write its seeds"; return 1; }
  local inputs=("$corpus")
  [ -d "$here/fuzz/reproducers/$name" ] && inputs+=("$here/fuzz/reproducers/$name")
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$name-" "${inputs[@]}" >"$log" 2>&1
  local rc=$?
  local runs
  runs="$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')"
  if [ $rc -eq 0 ]; then
    echo "$name: passed, ${runs:-?} runs in ${seconds} s"
  else
    echo "$name: FAILED (exit $rc), see $log"
    grep -E 'ERROR|FUZZ CHECK|runtime error|SUMMARY|Test unit written' "$log" | head -n 12
  fi
  return $rc
}

run() {
  local seconds="${1:-20}"
  shift || true
  local names=("$@")
  if [ ${#names[@]} -eq 0 ]; then
    for program in "$build"/fuzz/*_fuzz; do
      names+=("$(basename "$program" _fuzz)")
    done
  fi
  mkdir -p "$dir/logs"
  local parallel="${ORV_FUZZ_PARALLEL:-2}" failed=0 pids=() name
  for name in "${names[@]}"; do
    run_one "$name" "$seconds" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$parallel" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  return $failed
}

case "$command" in
  build) build ;;
  run) shift; run "$@" ;;
  ci) mkdir -p "$dir"
      build >"$dir/build.log" 2>&1 || { grep -E 'error|FAILED' "$dir/build.log" | head -n 40; tail -n 20 "$dir/build.log"; exit 1; }
      run 20 ;;
  *) echo "usage: scripts/fuzz.sh build | run [SECONDS] [NAME...] | ci" >&2; exit 2 ;;
esac
