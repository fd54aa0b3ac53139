#!/usr/bin/env bash
# Checks the include layering inside a source folder: every file (header or
# source) of the folder includes only headers of the folder's units on a
# lower layer than its own (and its own header). The layers are listed below,
# bottom first; a folder's last unit is its umbrella header, for callers
# outside the folder only.
#
#   scripts/check-layers.sh [folder...]     (default: every folder listed)
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A layers=(
  [dockstyles]="QZTDckBase QZTDckColors QZTDckBuffers QZTDckValues QZTDckStates QZTDckStyleModel QZTDckStyleElems QZTDckStyles"
)

folders=("$@")
[[ ${#folders[@]} -gt 0 ]] || folders=("${!layers[@]}")
failed=0
for folder in "${folders[@]}"; do
  [[ -n "${layers[$folder]:-}" ]] || { echo "check-layers: no layers listed for $folder" >&2; exit 2; }
  declare -A rank=()
  i=0
  for unit in ${layers[$folder]}; do
    rank[$unit]=$i
    i=$((i + 1))
  done
  shopt -s nullglob
  for file in "$folder"/*.h "$folder"/*.cpp; do
    own=$(basename "${file%.*}")
    if [[ -z "${rank[$own]:-}" ]]; then
      echo "$file: unit $own has no layer in scripts/check-layers.sh" >&2
      failed=1
      continue
    fi
    while IFS=: read -r line included; do
      unit=$(basename "${included%.h}")
      if [[ -z "${rank[$unit]:-}" ]]; then
        echo "$file:$line: includes $folder/$unit.h, which has no layer" >&2
        failed=1
      elif [[ $unit != "$own" && ${rank[$unit]} -ge ${rank[$own]} ]]; then
        echo "$file:$line: $own includes $unit, a unit of the same or a higher layer" >&2
        failed=1
      fi
    done < <(grep -n -o "^#include \"$folder/[A-Za-z0-9_]*\.h\"" "$file" | sed -E 's/^([0-9]+):#include "(.*)"$/\1:\2/')
  done
  unset rank
done
[[ $failed -eq 0 ]] && echo "include layers hold in: ${folders[*]}"
exit $failed
