#!/usr/bin/env bash
# Builds the benchmark programs in Release (into build-rel/) and runs them.
# Every case times its sides in turn in the same run and reports each
# side's median and their ratio as counters (bench/kxBenchAlternate.h), so
# one run gives every ratio of docs/performance.md.
#
#   scripts/bench.sh                              every program
#   KX_BENCH_PROGRAMS="bench_grid bench_find" scripts/bench.sh
#   scripts/bench.sh --benchmark_filter=sqlite    extra arguments go to every program
#
# The PostgreSQL cases reach their server through libpq's environment
# (PGHOST, PGPORT, PGUSER, PGDATABASE) and are skipped when none answers.
# KX_BENCH_CPUS runs the programs (and the processes they start) on the
# given CPUs (taskset syntax, e.g. 2-7); KX_BENCH_JOBS is the number of
# build jobs (default 3). The JSON reports are kept in build-rel/bench/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-rel"
read -r -a programs <<<"${KX_BENCH_PROGRAMS:-bench_dblayer bench_grid bench_find bench_selection bench_listreport \
bench_linereport bench_report_expr bench_masters bench_counters bench_startup bench_billentries bench_balances bench_entrytyping \
bench_statement bench_delivery}"

configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKX_UNITY=ON)
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-G Ninja)
fi
"${configure[@]}" >/dev/null
cmake --build "$build" --target "${programs[@]}" --parallel "${KX_BENCH_JOBS:-3}"

# Local date-times cost far more when TZ is unset (see docs/performance.md).
export TZ="${TZ:-:/etc/localtime}"
for program in "${programs[@]}"; do
  run=("$build/bench/$program" --benchmark_out="$build/bench/$program.json" --benchmark_out_format=json "$@")
  if [[ -n ${KX_BENCH_CPUS:-} ]]; then
    run=(taskset -c "$KX_BENCH_CPUS" "${run[@]}")
  fi
  echo "== $program"
  "${run[@]}"
done
