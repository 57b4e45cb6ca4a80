#!/usr/bin/env bash
# Fails when a tracked C++ file is not in the house style. The formatter is pinned to
# clang-format 14: other versions lay out the same code differently, so a drift check with
# whatever is on the PATH would flap between machines. `--fix` rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=clang-format-14
command -v "$FORMAT" >/dev/null || { echo "check-format: $FORMAT is missing (scripts/setup.sh installs it)"; exit 2; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp')
if [ "${1:-}" = "--fix" ]; then
  "$FORMAT" -i "${files[@]}"
  exit 0
fi
if ! out=$("$FORMAT" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "check-format: these files drift from the house style; run scripts/check-format.sh --fix:"
  grep -o '^[^:]*\.\(cpp\|h\|hpp\):' <<<"$out" | sort -u | sed 's/:$//; s/^/  /'
  exit 1
fi
echo "check-format: ${#files[@]} files in style"
