#!/usr/bin/env bash
# Rewrites every C++ file of the project in the style of .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' | while read -r f; do [ -f "$f" ] && echo "$f"; done | xargs -r clang-format -i
