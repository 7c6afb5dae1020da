#!/usr/bin/env bash
# Builds the benchmarks in Release in a folder of their own (build-bench) and runs every
# benchmark the README's Performance section quotes, each beside its anchor in the same run,
# then prints the README's tables (scripts/bench-report.py) with the date and the machine.
#   scripts/bench.sh [results folder]          (default: build-bench/results)
# Settings (environment):
#   ORV_BENCH_CPUS       processors the programs are pinned to (default: the last two)
#   ORV_BENCH_POOL_CPUS  processors for the pool's one-, two- and four-thread runs
#                        (default: the last four)
#   ORV_BENCH_REPS       repetitions, interleaved at random (default 5)
#   ORV_JOBS             build jobs (default: all processors)
# Every figure of a table is the median of the repetitions with their range. The time the
# build and the run took goes into the report's heading; start it on a quiet machine.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-bench"
out="${1:-$build/results}"
# The processors this command may use (taskset, cgroups), by number, in order: the programs
# are pinned to the last of them, never to processors outside the set.
allowed=()
while IFS= read -r range; do
  case "$range" in
    *-*) for ((c = ${range%-*}; c <= ${range#*-}; ++c)); do allowed+=("$c"); done ;;
    ?*) allowed+=("$range") ;;
  esac
done < <(awk '/^Cpus_allowed_list:/ { print $2 }' /proc/self/status | tr ',' '\n')
[ ${#allowed[@]} -gt 0 ] || { echo "cannot read the processors this command may use" >&2; exit 1; }
cpus_total="${#allowed[@]}"
last_cpus() {
  local n="$1" first=$(( ${#allowed[@]} > $1 ? ${#allowed[@]} - $1 : 0 ))
  local IFS=,
  echo "${allowed[*]:$first}"
}
cpus="${ORV_BENCH_CPUS:-$(last_cpus 2)}"
pool_cpus="${ORV_BENCH_POOL_CPUS:-$(last_cpus 4)}"
reps="${ORV_BENCH_REPS:-5}"
jobs="${ORV_JOBS:-$cpus_total}"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
began=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE=none -DORV_BUILD_BENCH=ON \
  "${launcher[@]}" >/dev/null
benches=(XString_bench Containers_bench Message_bench Looper_bench ParamNotify_bench Wildcard_bench IdleLoop_bench
         ListView_bench GuiStartup_bench Settings_bench EditBox_bench Clipboard_bench)
targets=()
for t in "${benches[@]}"; do targets+=(--target "$t"); done
cmake --build "$build" -j "$jobs" "${targets[@]}"
# The card panel's idle measurement is a test program of its own.
cmake --build "$build" -j "$jobs" --target tvl_cpl_tests >"$build/tvl_cpl_tests-build.log" 2>&1 || {
  tail -n 40 "$build/tvl_cpl_tests-build.log" >&2
  echo "the card panel's test program did not build: see $build/tvl_cpl_tests-build.log" >&2
  exit 1
}

built=$(date +%s)

rm -rf "$out"
mkdir -p "$out"
common=(--benchmark_enable_random_interleaving=true --benchmark_repetitions="$reps" --benchmark_out_format=json)
# Runs one benchmark program pinned; the JSON goes to $out/<label>.json.
run() {
  local label="$1" cpuset="$2"; shift 2
  echo "== $label" >&2
  taskset -c "$cpuset" "$@" "${common[@]}" --benchmark_out="$out/$label.json" >/dev/null
}
# The same on a virtual display of its own (pinned with the program).
run_on_display() {
  local label="$1" cpuset="$2"; shift 2
  run "$label" "$cpuset" xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
}

{
  echo "Measured $(date -u '+%Y-%m-%d %H:%M UTC') by scripts/bench.sh, Release, $reps interleaved repetitions, pinned to processors $cpus (pools: $pool_cpus)."
  echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc --all) processors, of which this run may use $cpus_total ($(IFS=,; echo "${allowed[*]}")), $(uname -sr)."
  # Debian's benchmark library is built without NDEBUG, and every program says so on its
  # first line; the library's own bookkeeping lies outside the timed loops.
  echo "Benchmark library: $(dpkg-query -W -f='${Package} ${Version}' libbenchmark-dev 2>/dev/null), built by Debian with its debugging checks on."
  echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)."
} >"$out/machine.txt"

bin="$build/bench"
run strings "$cpus" "$bin/XString_bench"
run messages "$cpus" "$bin/Message_bench"
run loopers "$cpus" "$bin/Looper_bench"
run params "$cpus" "$bin/ParamNotify_bench"
run wildcard "$cpus" "$bin/Wildcard_bench"
run idleloop "$cpus" "$bin/IdleLoop_bench"
run settings "$cpus" "$bin/Settings_bench"
run_on_display lists "$cpus" "$bin/ListView_bench"
run_on_display editbox "$cpus" "$bin/EditBox_bench"
run_on_display gui "$cpus" "$bin/GuiStartup_bench"
run_on_display clipboard "$cpus" "$bin/Clipboard_bench"
# The pools at one, two and four threads, on four processors.
run pools "$pool_cpus" "$bin/Containers_bench" --benchmark_filter='Pool|NewDelete'
# Each map operation, key kind and size in a process of its own, ours beside std::map's: the
# order in which a long run's earlier maps freed their nodes would otherwise decide where
# the next map's nodes lie, and with it the figure.
for op in Insert Destroy Find Erase DestroyAfterFrees InsertVaried; do
  for kind in Long Text; do
    # Keys of varied shapes are text keys.
    [ "$op/$kind" = InsertVaried/Long ] && continue
    for keys in 1000 10000 100000; do
      run "map-$op-$kind-$keys" "$cpus" "$bin/Containers_bench" \
        --benchmark_filter="BM_$op<$kind(Tree|Std)>/keys:$keys/"
    done
  done
done
# The card panel shown and hidden (two runs), as scripts/measure-idle.sh gives it.
for i in 1 2; do
  echo "== card panel idle, run $i" >&2
  taskset -c "$cpus" "$here/scripts/measure-idle.sh" "$build" >>"$out/card-panel-idle.txt" 2>"$out/card-panel-idle.err" || {
    cat "$out/card-panel-idle.err" >&2
    echo "the card panel's idle measurement failed" >&2
    exit 1
  }
done

ended=$(date +%s)
{
  echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Build $(( (built - began + 30) / 60 )) minutes ($(( built - began )) s, with $jobs jobs), run $(( (ended - built + 30) / 60 )) minutes ($(( ended - built )) s)."
} >>"$out/machine.txt"
python3 "$here/scripts/bench-report.py" "$out"
