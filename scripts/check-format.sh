#!/usr/bin/env bash
# Fails when a C++ file of the project does not follow .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/clang-format.$$; then
  head -n 40 /tmp/clang-format.$$
  rm -f /tmp/clang-format.$$
  echo "code style check failed: run scripts/format.sh" >&2
  exit 1
fi
rm -f /tmp/clang-format.$$
