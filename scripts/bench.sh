#!/usr/bin/env bash
# Builds every benchmark optimised, beside the app in its build folder, and runs
# those named (launch or bench_launch; all when none is named). Arguments after
# `--` go to each program: -- --benchmark_filter=REGEX, or
# -- --benchmark_list_tests to build and list without measuring.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# shellcheck source=scripts/optimised.sh
source scripts/optimised.sh
pavo_configure_optimised build/release
all=()
for src in bench/*.cpp; do
  all+=("bench_$(basename "$src" .cpp)")
done
names=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  names+=("bench_${1#bench_}")
  shift
done
[ $# -gt 0 ] && shift
[ ${#names[@]} -gt 0 ] || names=("${all[@]}")
cmake --build build/release -j"$(nproc)" --target "${all[@]}" pavo_resources
for name in "${names[@]}"; do
  build/release/bin/"$name" "$@"
done
