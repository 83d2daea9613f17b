#!/usr/bin/env bash
# Checks that every C and C++ file under version control follows
# .clang-format (clang-format 14): prints each file that differs and fails.
#
#   scripts/check-format.sh
set -uo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format-14 >/dev/null; then
  echo "check-format: clang-format-14 is not installed" >&2
  exit 1
fi
mapfile -t files < <(git ls-files '*.h' '*.cpp' '*.c' '*.hpp')
if clang-format-14 --dry-run --Werror "${files[@]}"; then
  echo "check-format: ${#files[@]} files follow .clang-format"
else
  echo "check-format: the files above differ from .clang-format (clang-format-14 -i FILE)"
  exit 1
fi
