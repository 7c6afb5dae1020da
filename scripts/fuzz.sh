#!/usr/bin/env bash
# Builds and runs the fuzz programs of fuzz/ (libFuzzer, clang, ASan+UBSan) in build-fuzz/.
#   scripts/fuzz.sh build                   configure and build the programs
#   scripts/fuzz.sh run [SECONDS] [NAME...]  run each program (default 20 s; all programs)
#   scripts/fuzz.sh ci                      build, then run every program for 20 s
# A run starts from the program's seeds (written by the program itself into
# build-fuzz/corpus/NAME, which keeps what the runs find) and the stored reproducers of past
# faults in fuzz/reproducers/NAME. ORV_FUZZ_PARALLEL programs run at once (default 2),
# ORV_JOBS compile jobs build them. A crash, a failed check, a leak or an input that takes
# longer than 10 s fails the run; libFuzzer leaves the input in build-fuzz/artifacts/.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$here/build-fuzz"
command="${1:-ci}"

build() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ is not installed (scripts/install-deps.sh adds it)" >&2
    return 1
  fi
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # Optimised a little (libFuzzer's advice), with line tables for the reports; the Debug
  # configuration keeps the toolkit's own checks on, as in the sanitizer test build.
  CC=clang CXX=clang++ cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_FUZZ=ON \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    "${launcher[@]}" >/dev/null || return 1
  cmake --build "$dir" --target orv_fuzz -j "${ORV_JOBS:-$(nproc)}"
}

# Runs one program; its output goes to build-fuzz/logs/NAME.log.
run_one() {
  local name="$1" seconds="$2"
  local program="$dir/fuzz/${name}_fuzz" corpus="$dir/corpus/$name" log="$dir/logs/$name.log"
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
    for program in "$dir"/fuzz/*_fuzz; do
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
