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
sanitizers=(env "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1" "UBSAN_OPTIONS=print_stacktrace=1")

# Each phase prints how long it took ("== build: 812 s"; scripts/build-times.sh collects them).
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - start)) s"
}

# The jobs below run in the background, each in a process group of its own, so that a failure
# stops all of them. Each writes to a log of its own, shown when it is done, so that the
# compiler's output and the tests' do not mix.
background=()
stop_background() {
  local group
  for group in "${background[@]}"; do kill -- -"$group" 2>/dev/null || true; done
}
trap stop_background EXIT
# finish PID LOG WHAT: waits for the job, shows its log and stops the run if it failed.
finish() {
  local status=0
  wait "$1" || status=$?
  cat "$2"
  if [ "$status" != 0 ]; then
    echo "$3 failed (exit $status)." >&2
    exit "$status"
  fi
}

# Both build folders are configured at once: a configure runs on one processor.
set -m
phase configure-asan cmake -S . -B build-asan -G Ninja -DQS_WERROR=ON -DQS_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug >build-asan.configure.log 2>&1 &
configure_asan=$!
set +m
background+=("$configure_asan")
phase configure cmake -S . -B build -G Ninja -DQS_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
finish "$configure_asan" build-asan.configure.log "Configuring the sanitizer build"
rm -f build-asan.configure.log

# The sanitizer build compiles from the start at the lowest priority (nice 19): it takes only
# what the ordinary build and its tests leave of the processors (a build's last links, the
# tests' waits for windows, files and other programs). It makes what the window tests run
# first (target gui_tests); build-asan/.gui-built says when that is done.
rm -f build-asan/.gui-built
set -m
(phase build-asan-gui nice -n 19 cmake --build build-asan -j "$jobs" --target gui_tests &&
  touch build-asan/.gui-built &&
  phase build-asan nice -n 19 cmake --build build-asan -j "$jobs") >build-asan/build.log 2>&1 &
build_asan=$!
set +m
background+=("$build_asan")

phase build cmake --build build -j "$jobs"

set -m
(phase ctest ctest --test-dir build --output-on-failure -j "$jobs") >build/ctest.log 2>&1 &
tests=$!
set +m
background+=("$tests")

# The sanitizer build's window tests start once their programs are built and the ordinary
# build's tests are done: a window test waits for windows with time-outs, and only one set of
# tests at a time may compete with it for the processors (the sanitizer build's other tests
# run beside it at the lowest priority, below). A window suite takes three of ctest's slots
# and uses about one processor: with half again as many slots as processors, four run at
# once on 8.
set -m
(while [ ! -e build-asan/.gui-built ]; do
  kill -0 "$build_asan" 2>/dev/null || exit 1 # the build failed: its log says why
  sleep 2
done
while kill -0 "$tests" 2>/dev/null; do sleep 2; done
phase ctest-asan-gui "${sanitizers[@]}" ctest --test-dir build-asan --output-on-failure -L gui \
  -j "$((jobs * 3 / 2))") >build-asan/ctest-gui.log 2>&1 &
gui_tests=$!
set +m
background+=("$gui_tests")

finish "$build_asan" build-asan/build.log "The sanitizer build"
finish "$tests" build/ctest.log "The tests of the ordinary build"
phase ctest-asan "${sanitizers[@]}" nice -n 19 ctest --test-dir build-asan --output-on-failure \
  -LE gui -j "$jobs"
finish "$gui_tests" build-asan/ctest-gui.log "The window tests of the sanitizer build"
