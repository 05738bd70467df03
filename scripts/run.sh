#!/usr/bin/env bash
# Installs what is missing, builds the program (only what it needs: the tests
# and benchmarks are built by scripts/test.sh), and starts VURaru with the
# given arguments (a first argument names the database profile).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup-deps.sh"
"$root/scripts/build.sh" VURaru
exec "$root/build/src/app/ui/VURaru" "$@"
