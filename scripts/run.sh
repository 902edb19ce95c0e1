#!/usr/bin/env bash
# Installs what is missing, builds qshost and the plug-in, and runs qshost: it loads the
# plug-in from its plug-in folder and reports the handshake. Arguments go to qshost.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target qshost
exec build/bin/qshost "$@"
