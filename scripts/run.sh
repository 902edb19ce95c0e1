#!/usr/bin/env bash
# Installs what is missing, builds qshost and the plug-in, and runs qshost: it loads the
# plug-in from its plug-in folder and reports the handshake. Arguments go to qshost.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the checkout are hashed relative to it, so another clone of the same sources
# (CI's) reuses what this machine has compiled already.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target qshost
exec build/bin/qshost "$@"
