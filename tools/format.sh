#!/usr/bin/env bash
# Formats every C++ file the repository tracks with the root .clang-format:
#   tools/format.sh           rewrites the files in place
#   tools/format.sh --check   changes nothing; lists each file that differs
#                             and fails if there is any
# Includes whose order matters (windows.h before the headers that need it)
# are fenced in the sources with clang-format off/on.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source tools/setup.sh
install_packages clang-format

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc' '*.hpp')
if [ "${1:-}" = "--check" ]; then
  bad=()
  for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
  done
  if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted: %s\n' "${bad[@]}" >&2
    echo "run tools/format.sh to format them" >&2
    exit 1
  fi
  echo "PASS format: ${#files[@]} files"
else
  clang-format -i "${files[@]}"
fi
