#!/usr/bin/env bash
# Builds the benchmarks in Release (into build-rel/) and runs them: five
# repetitions of every case, their medians, and the ratio of each case
# through the layer to the same work done raw, all from this one run.
#
# The PostgreSQL cases reach their server through libpq's environment
# (PGHOST, PGPORT, PGUSER, PGDATABASE) and are skipped when none answers.
# KX_BENCH_CPUS pins the benchmark (and the processes it starts) to the given
# CPUs (taskset syntax, e.g. 2 or 2-3). Extra arguments go to the benchmark
# program, e.g. --benchmark_filter=sqlite.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-rel"

configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKX_UNITY=ON)
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-G Ninja)
fi
"${configure[@]}" >/dev/null
cmake --build "$build" --target bench_dblayer --parallel "$(nproc)"

# Local date-times cost far more when TZ is unset (see docs/performance.md).
export TZ="${TZ:-:/etc/localtime}"
results="$build/bench-results.json"
run=("$build/bench/bench_dblayer" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
     --benchmark_out="$results" --benchmark_out_format=json "$@")
if [[ -n ${KX_BENCH_CPUS:-} ]]; then
  run=(taskset -c "$KX_BENCH_CPUS" "${run[@]}")
fi
"${run[@]}"

# Medians and ratios (the JSON report has one field per line).
awk '
  function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
  /"name":/ {
    name = value($0)
    keep = name ~ /_median$/
    sub(/\/iterations:[0-9]+.*$/, "", name)
    if (keep) order[++n] = name
    next
  }
  !keep { next }
  /"real_time":/ { time[name] = value($0) }
  /"per_op":/ { perop[name] = value($0) * 1e6 }
  /"bytes\/row":/ { bytes[name] = value($0) }
  END {
    printf "\n%-34s %12s %12s %8s\n", "Layer case / raw case (medians)", "raw", "layer", "ratio"
    for (k = 1; k <= n; k++) {
      name = order[k]
      if (name !~ /^Layer\//) continue
      split(name, p, "/")
      b = p[2]; work = p[3]; rows = p[4]
      if (work == "memory") {
        raw = "Raw/" b "/memory"
        if (raw in bytes) printf "%-34s %9.1f B/row %7.1f B/row %6.2fx\n", name, bytes[raw], bytes[name], bytes[name] / bytes[raw]
      } else if (work == "navigate") {
        raw = "RawNext/" b "/" rows
        if (raw in perop) printf "%-34s %9.2f us %9.2f us %6.2fx\n", name, perop[raw], perop[name], perop[name] / perop[raw]
      } else if (work == "selectbypk") {
        raw = "Raw/" b "/onerow/" rows
        if (raw in perop) printf "%-34s %9.2f us %9.2f us %6.2fx\n", name, perop[raw], perop[name], perop[name] / perop[raw]
      } else {
        raw = "Raw/" b "/" work
        if (raw in time && time[raw] > 0) printf "%-34s %9.1f ms %9.1f ms %6.2fx\n", name, time[raw], time[name], time[name] / time[raw]
      }
    }
    for (k = 1; k <= n; k++)
      if (order[k] ~ /^Create\//) printf "%-34s %25.2f us\n", order[k], perop[order[k]]
  }' "$results"
