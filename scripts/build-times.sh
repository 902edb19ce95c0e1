#!/usr/bin/env bash
# Measures a newcomer's cold start: clones the checkout's HEAD into a scratch folder and runs
# the test command there (or the run command, with --run) with an empty compiler cache, on
# the first N cores only. Prints the time of each phase (configure, each build, each ctest)
# and of the whole, and keeps the clone's .ninja_log files for a closer look:
#
#   scripts/build-times.sh [--cores N] [--run] [--keep]
#
# --cores N   run on cores 0..N-1 (taskset); default: every core
# --run       time `bash scripts/run.sh` (the sample's job) instead of the test command
# --keep      keep the scratch clone (its build folders hold .ninja_log)
set -euo pipefail
cd "$(dirname "$0")/.."

cores="" command=test.sh keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores=$2; shift 2 ;;
    --run) command=run.sh; shift ;;
    --keep) keep=1; shift ;;
    *) echo "usage: scripts/build-times.sh [--cores N] [--run] [--keep]" >&2; exit 2 ;;
  esac
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qs-build-times.XXXXXX")
if [ "$keep" = 0 ]; then
  trap 'rm -rf "$scratch"' EXIT
fi
git clone -q "$PWD" "$scratch/clone"
# What lies beside the checkout (../shared: the corpus of real files, which some tests read
# when it is there) lies beside the clone too, so that the same tests run as here.
if [ -d ../shared ]; then
  ln -s "$(cd ../shared && pwd)" "$scratch/shared"
fi
mkdir "$scratch/ccache"
pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "0-$((cores - 1))")
fi
echo "cold $command in $scratch/clone on ${cores:-$(nproc)} cores (log: $scratch/log)"
start=$SECONDS
status=0
(cd "$scratch/clone" && CCACHE_DIR="$scratch/ccache" "${pin[@]}" bash "scripts/$command") \
  >"$scratch/log" 2>&1 || status=$?
grep '^== ' "$scratch/log" || true
echo "== total: $((SECONDS - start)) s (exit status $status)"
if [ "$keep" = 1 ]; then
  echo "kept: $scratch"
fi
exit "$status"
