#!/usr/bin/env bash
# Builds the app and runs it against the embedded local API server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAVO_TESTS=OFF -DPAVO_BENCH=OFF
cmake --build build/release -j"$(nproc)" --target pavo pavo-devserver pavo_resources
exec build/release/bin/pavo "$@"
