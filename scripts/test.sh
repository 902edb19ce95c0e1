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

# The sanitizer build is configured while the ordinary one is (a configure runs on one
# processor); its output is shown once both are done.
configure_log=$(mktemp)
(phase configure-asan cmake -S . -B build-asan -G Ninja -DQS_WERROR=ON -DQS_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug) >"$configure_log" 2>&1 &
configure_asan=$!
phase configure cmake -S . -B build -G Ninja -DQS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
status=0
wait "$configure_asan" || status=$?
cat "$configure_log"
rm -f "$configure_log"
if [ "$status" != 0 ]; then
  echo "Configuring the sanitizer build failed (exit $status)." >&2
  exit "$status"
fi
phase build cmake --build build -j "$jobs"

# The ordinary build's tests run while the sanitizer build compiles at the lowest priority:
# the tests wait for windows, files and other programs much of the time, and the compiler
# fills those gaps without taking the processor from a test that is waiting for it. The
# tests' output is shown once both are done, so that it does not mix with the compiler's.
tests_log=build/ctest.log
set -m # the tests in a process group of their own, to stop them all if the build fails
(phase ctest ctest --test-dir build --output-on-failure -j "$jobs") >"$tests_log" 2>&1 &
tests=$!
set +m
trap 'kill -- -"$tests" 2>/dev/null || true' EXIT
phase build-asan nice -n 19 cmake --build build-asan -j "$jobs"
status=0
wait "$tests" || status=$?
trap - EXIT
cat "$tests_log"
if [ "$status" != 0 ]; then
  echo "The tests of the ordinary build failed (exit $status)." >&2
  exit "$status"
fi
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
  phase ctest-asan ctest --test-dir build-asan --output-on-failure -j "$jobs"
