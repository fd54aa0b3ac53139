#!/usr/bin/env bash
# Fails, naming the files, when clang-format with the project's .clang-format
# would change any tracked C++ source. Fix with:
#   git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.cc')
bad=$(clang-format --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | sort -u || true)
if [[ -n "$bad" ]]; then
  echo "These files are not formatted as .clang-format says (run clang-format -i on them):" >&2
  echo "$bad" >&2
  exit 1
fi
