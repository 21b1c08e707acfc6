#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
# A test program runs as one shard a core, and at least four: its shards spend
# most of their time waiting on real timers, and more of them wait at once.
shards=$((jobs > 4 ? jobs : 4))
# Lets ccache, when installed, reuse objects on a rebuild, precompiled headers
# included.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# A build folder made earlier by another generator or compiler is made anew.
if [ -f build/test/CMakeCache.txt ] && ! { grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' build/test/CMakeCache.txt &&
  grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build/test/CMakeCache.txt; }; then
  rm -rf build/test
fi
# clang builds the sanitized suite about twice as fast as GCC; line tables are
# all a sanitizer's report needs; a unity build parses the shared headers once
# for several files.
cmake -S . -B build/test -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DPAVO_SANITIZE=ON -DPAVO_BENCH=OFF -DPAVO_TEST_SHARDS="$shards"
cmake --build build/test -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd build/test
# Nearly every entry waits on real time far more than it computes (an app
# script on the app's timers, many screen tests on theirs): ctest runs eight a
# core, the scripts first. A sanitized test process holds up to about half a
# gigabyte, so no more run at once than there are gigabytes free.
slots=$((jobs * 8))
free_gb=$(awk '/^MemAvailable:/ { print int($2 / 1048576) }' /proc/meminfo)
if [ "${free_gb:-0}" -lt "$slots" ]; then
  slots=$((free_gb > jobs ? free_gb : jobs))
fi
ctest --output-on-failure -j"$slots" --timeout 300
