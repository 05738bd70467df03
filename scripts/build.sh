#!/usr/bin/env bash
# Configures the project into build/ (Ninja, Release at -O2 without debugging
# information, unity build;
# ccache is used when installed) and builds with all cores the targets named
# as arguments (scripts/build.sh VURaru: the program alone), or every target,
# tests and benchmarks included, when none is named. CMAKE_BUILD_PARALLEL_LEVEL,
# when set, limits the cores the build uses.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# KX_BUILD_DIR and KX_CMAKE_ARGS choose another build folder and options
# (scripts/test.sh --sanitize uses them).
build="${KX_BUILD_DIR:-$root/build}"

configure=(cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKX_UNITY=ON ${KX_CMAKE_ARGS:-})
# The generator can only be chosen when the folder is configured first.
if [[ ! -f $build/CMakeCache.txt ]]; then
  configure+=(-G Ninja)
fi
"${configure[@]}"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"
