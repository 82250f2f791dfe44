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

# The host stream fuzz target, where clang (libFuzzer) is at hand: a small build of its own, then a
# bounded run over the seed corpus. A crash, hang or sanitizer report fails the script.
if command -v clang++ >/dev/null 2>&1; then
  FUZZ_BUILD=build/fuzz
  cmake -S fuzz -B "$FUZZ_BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$(nproc)"
  mkdir -p "$FUZZ_BUILD/corpus"
  "$FUZZ_BUILD/fuzz_host_stream" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=25 -rss_limit_mb=2048 \
    -artifact_prefix="$FUZZ_BUILD/" "$FUZZ_BUILD/corpus" fuzz/corpus
else
  echo "clang++ not found: fuzz target skipped"
fi
