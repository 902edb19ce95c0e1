#!/usr/bin/env bash
# Runs a command inside a new user and network namespace: its only network is a loopback
# of its own (brought up here), so nothing outside the process can be reached. Exits 77
# (ctest's skip) when this system does not permit such namespaces.
set -euo pipefail
if ! unshare -rn true 2>/dev/null; then
  echo "skipped: unshare -rn is not permitted here (no user and network namespaces)"
  exit 77
fi
if ! command -v ip >/dev/null 2>&1; then
  echo "skipped: the ip tool (iproute2) is missing, so the namespace's loopback cannot be raised"
  exit 77
fi
exec unshare -rn sh -c 'ip link set lo up && exec "$@"' sh "$@"
