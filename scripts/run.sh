#!/usr/bin/env bash
# Builds the app and runs it against the embedded local API server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# shellcheck source=scripts/optimised.sh
source scripts/optimised.sh
pavo_configure_optimised build/release
# The program and its bundle only: the local API server runs inside it.
cmake --build build/release -j"$(nproc)" --target pavo pavo_resources
exec build/release/bin/pavo "$@"
