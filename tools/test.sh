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
# Each step runs even when one before it failed (the sanitized build and its
# tests after a plain build that did not compile, say); the last lines say
# which failed, with each build's closing line of ctest, and the exit status
# is 1 when any did.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${KVR_JOBS:-$(nproc)}

failed=()
summary=()

if [ "${KVR_SKIP_SETUP:-0}" != 1 ]; then
  if ! bash tools/setup.sh; then
    failed+=("setup (tools/setup.sh)")
    summary+=("setup: FAILED")
  fi
fi

if [ "${KVR_SKIP_FORMAT:-0}" != 1 ]; then
  if bash tools/format.sh --check; then
    summary+=("layout (tools/format.sh --check): passed")
  else
    failed+=("layout (tools/format.sh --check)")
    summary+=("layout (tools/format.sh --check): FAILED")
  fi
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

run_build() {  # name, dir, extra cmake args...
  local name=$1 dir=$2
  shift 2
  if ! kvr_configure "$dir" "$@"; then
    failed+=("$name build ($dir/): cmake failed")
    summary+=("$name build ($dir/): FAILED: cmake could not configure it")
    return
  fi
  if ! cmake --build "$dir" -j "$jobs"; then
    failed+=("$name build ($dir/): did not compile")
    summary+=("$name build ($dir/): FAILED: did not compile; no test ran")
    return
  fi
  if [ "${KVR_STRESS:-0}" = 1 ]; then
    stress-ng --cpu "$(nproc)" --quiet &
    stress_pid=$!
  fi
  local status=0 log="$dir/ctest-output.log"
  mkdir -p "$dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" 2>&1 | tee "$log" || status=$?
  stop_stress
  # ctest's own closing line: "100% tests passed, 0 tests failed out of N".
  local closing
  closing=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
  if [ "$status" -eq 0 ]; then
    summary+=("$name build ($dir/): passed: ${closing:-ctest said no closing line}")
  else
    failed+=("$name build ($dir/): tests failed")
    summary+=("$name build ($dir/): FAILED: ${closing:-ctest ended with status $status}")
  fi
}

# Xlib's per-process tables are not leaks; the programs the X tests start
# (kvr itself) need the same suppressions as the test binaries.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

case "${KVR_ONLY:-both}" in
  plain) run_build plain build ;;
  san) run_build sanitized build-san -DKVR_SANITIZE=ON -DKVR_BUILD_BENCH=OFF ;;
  *)
    run_build plain build
    run_build sanitized build-san -DKVR_SANITIZE=ON -DKVR_BUILD_BENCH=OFF
    ;;
esac

echo
echo "== tools/test.sh summary"
for line in "${summary[@]}"; do echo "   $line"; done
if [ "${#failed[@]}" -gt 0 ]; then
  for what in "${failed[@]}"; do echo "tools/test.sh: FAILED: $what"; done
  exit 1
fi
echo "tools/test.sh: all passed"
