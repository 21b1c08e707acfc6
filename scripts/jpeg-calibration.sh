#!/usr/bin/env bash
# Builds the JPEG cost calibration tool optimised (build/release) and runs it,
# passing on its arguments: --runs N, --only SUBSTRING, --quick, --cpu, --csv
# (tools/jpeg_cost_calibration.cpp). The whole corpus takes a few minutes; run
# it on a machine otherwise idle, its times are the point. A few runs' --csv
# are what tools/jpeg_cost_fit.py fits the model's prices to.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh >&2
# shellcheck source=scripts/optimised.sh
source scripts/optimised.sh
pavo_configure_optimised build/release >&2
cmake --build build/release -j"$(nproc)" --target jpeg_cost_calibration >&2
exec build/release/tools/jpeg_cost_calibration "$@"
