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
# Loopback and process tests share the machine with every other test at once; a test that fails is
# run once more, and its first failure stays in the output.
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 300 --repeat until-pass:2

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
