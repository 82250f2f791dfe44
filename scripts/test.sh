#!/usr/bin/env bash
# Installs what is missing, checks the code style, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

BUILD=build/asan
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELLAN_SANITIZE=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 300

# The programs whose tests run threads, built with ThreadSanitizer and run as one process each.
# Any report fails the script; the suppressions file names third-party code only. The host-link and
# runtime programs join once the service's own exit is free of races (threads still running while
# process-wide objects are destroyed).
TSAN_BUILD=build/tsan
TSAN_SUPPRESSIONS="$(pwd)/scripts/tsan.supp"
TSAN_PROGRAMS=(test_channels test_worker test_timer test_devicedata test_threads)
cmake -S . -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELLAN_TSAN=ON -DTRELLAN_BENCH=OFF >/dev/null
cmake --build "$TSAN_BUILD" -j "$(nproc)" --target "${TSAN_PROGRAMS[@]}"
for program in "${TSAN_PROGRAMS[@]}"; do
  (cd "$TSAN_BUILD/tests" && DEVICE_EMULATED=1 \
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$TSAN_SUPPRESSIONS" \
    "./$program")
done

# The fuzz targets, one per outside input, where clang (libFuzzer) is at hand: a build of their
# own, then a bounded run of each over its seed corpus (about 3.5 minutes in all). A crash, hang,
# leak or sanitizer report fails the script; the failing input is left in build/fuzz/<target>/.
if command -v clang++ >/dev/null 2>&1; then
  FUZZ_BUILD=build/fuzz
  cmake -S fuzz -B "$FUZZ_BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$(nproc)"
  FUZZ_SCALE="${FUZZ_SCALE:-1}"
  for entry in host_stream:60 udp_datagram:40 fpga_frame:40 serial_frame:30 param_json:30; do
    target="${entry%%:*}"
    seconds=$(( ${entry##*:} * FUZZ_SCALE ))
    work="$FUZZ_BUILD/$target"
    mkdir -p "$work/corpus"
    echo "fuzz_$target: ${seconds}s"
    "$FUZZ_BUILD/fuzz_$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
      -artifact_prefix="$work/" "$work/corpus" "fuzz/corpus/$target"
  done
else
  echo "clang++ not found: fuzz targets skipped"
fi
