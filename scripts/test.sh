#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in the ordinary
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so another clone of the same sources
# (CI's) reuses what this machine has compiled already.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"

# Each phase prints how long it took ("== build: 812 s"; scripts/build-times.sh collects them).
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

phase configure cmake -S . -B build -G Ninja -DQS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
phase build cmake --build build -j "$jobs"
phase ctest ctest --test-dir build --output-on-failure -j "$jobs"

phase configure-asan cmake -S . -B build-asan -G Ninja -DQS_WERROR=ON -DQS_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
phase build-asan cmake --build build-asan -j "$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  phase ctest-asan ctest --test-dir build-asan --output-on-failure -j "$jobs"
