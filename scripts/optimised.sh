# Sourced by run.sh and bench.sh: configures the optimised build in folder $1,
# with any further cmake arguments, unless it is configured so already. The
# benchmarks are defined there too (built only when asked for), so that they
# reuse the app's objects.
#
# clang at -O2 with Ninja, unity batches, lld and ccache (when installed): it
# builds the app in well under half the processor time of GCC at
# RelWithDebInfo through Makefiles (docs/architecture.md, "Building").

# Lets ccache, when installed, reuse objects on a rebuild, precompiled headers
# included.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

pavo_configure_optimised() {
  local dir=$1
  shift
  local args=(-G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    -DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16
    -DPAVO_SANITIZE=OFF -DPAVO_TESTS=OFF -DPAVO_BENCH=ON "$@")
  local stamp="$dir/pavo-configure-args"
  # Configured with these arguments already: the build tool re-runs cmake by
  # itself when a build file changes.
  if [ -f "$dir/build.ninja" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "${args[*]}" ]; then
    return 0
  fi
  # A folder made earlier by another generator or compiler is made anew.
  if [ -f "$dir/CMakeCache.txt" ] && ! { grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt" &&
    grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$dir/CMakeCache.txt"; }; then
    rm -rf "$dir"
  fi
  cmake -S . -B "$dir" "${args[@]}"
  printf '%s' "${args[*]}" >"$stamp"
}
