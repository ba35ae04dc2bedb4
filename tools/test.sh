#!/usr/bin/env bash
# Sets up the machine, builds kvr twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds.
#   KVR_JOBS=N        parallel build and test jobs (default: all cores)
#   KVR_SKIP_SETUP=1  do not run tools/setup.sh
#   KVR_ONLY=plain|san  run one of the two builds only
#   KVR_SKIP_FORMAT=1 do not check the layout (tools/format.sh --check)
#   KVR_STRESS=1      keep every core busy while the tests run (stress-ng
#                     --cpu $(nproc), stopped when they end), to prove the
#                     suite on a loaded machine
# Both builds treat every compiler warning as an error (KVR_WERROR); the
# plain one is build/, configured as tools/run.sh configures it, so what run
# built is reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${KVR_JOBS:-$(nproc)}

if [ "${KVR_SKIP_SETUP:-0}" != 1 ]; then
  bash tools/setup.sh
fi

if [ "${KVR_SKIP_FORMAT:-0}" != 1 ]; then
  bash tools/format.sh --check
fi

. tools/configure.sh

stress_pid=""
stop_stress() {
  if [ -n "$stress_pid" ]; then
    kill "$stress_pid" 2>/dev/null || true
    wait "$stress_pid" 2>/dev/null || true
    stress_pid=""
  fi
}
trap stop_stress EXIT

run_build() {  # dir, extra cmake args...
  local dir=$1; shift
  kvr_configure "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  if [ "${KVR_STRESS:-0}" = 1 ]; then
    stress-ng --cpu "$(nproc)" --quiet &
    stress_pid=$!
  fi
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=$?
  stop_stress
  return "$status"
}

# Xlib's per-process tables are not leaks; the programs the X tests start
# (kvr itself) need the same suppressions as the test binaries.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

case "${KVR_ONLY:-both}" in
  plain) run_build build ;;
  san) run_build build-san -DKVR_SANITIZE=ON -DKVR_BUILD_BENCH=OFF ;;
  *)
    run_build build
    run_build build-san -DKVR_SANITIZE=ON -DKVR_BUILD_BENCH=OFF
    ;;
esac
