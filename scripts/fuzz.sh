#!/usr/bin/env bash
# Builds the fuzz harnesses with clang for libFuzzer (address and undefined
# behaviour sanitizers on) and runs every harness at once for SECONDS each,
# starting from the committed corpus. New inputs go to a working copy of the
# corpus in the build folder; a crash, a failed check or a hang leaves its input
# in <build>/artifacts/ and makes the script fail.
#
#   scripts/fuzz.sh SECONDS [HARNESS...]
#   PAVO_FUZZ_BUILD=build/fuzz  the build folder (default)
#   PAVO_FUZZ_JOBS=4            compile jobs
set -euo pipefail

seconds=${1:?usage: scripts/fuzz.sh SECONDS [HARNESS...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PAVO_FUZZ_BUILD:-$root/build/fuzz}
case "$build" in /*) ;; *) build=$root/$build ;; esac
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(json reply records query image validators statement text)
fi

mkdir -p "$build"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -gline-tables-only"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=/usr/bin/clang -DCMAKE_CXX_COMPILER=/usr/bin/clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DPAVO_LIBFUZZER=ON -DPAVO_SANITIZE=OFF -DPAVO_BENCH=OFF > "$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$build" -j"${PAVO_FUZZ_JOBS:-4}" --target "${targets[@]}"

export PAVO_RESOURCES_DIR=$build/bin/resources
mkdir -p "$build/artifacts" "$build/logs"
pids=()
for h in "${harnesses[@]}"; do
  work=$build/corpus/$h
  mkdir -p "$work"
  "$build/bin/fuzz_$h" "$work" "$root/fuzz/corpus/$h" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$h-" > "$build/logs/$h.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!harnesses[@]}"; do
  h=${harnesses[$i]}
  if wait "${pids[$i]}"; then result=clean; else result=FAILED; status=1; fi
  stats=$(grep -E '^#[0-9]+' "$build/logs/$h.log" | tail -1 || true)
  runs=$(grep -E '^stat::number_of_executed_units' "$build/logs/$h.log" | awk '{print $2}' || true)
  echo "$h: $result, ${runs:-?} executions; $stats"
done
[ $status -eq 0 ] || echo "see $build/logs/ and $build/artifacts/"
exit $status
