#!/usr/bin/env bash
# Checks the layering of the units of one folder: a file includes headers of
# its own layer or a lower one, never of a layer above it.
#
#   scripts/check-layers.sh [--headers-only] <folder> <layer> [<layer> ...]
#
# <folder>   the folder, from the repository root (platform/vcl); its files
#            include each other as "<folder>/<Unit>.<ext>".
# <layer>    the units of one layer, lowest layer first: names of files without
#            their extension, separated by spaces or commas; shell patterns
#            (QZTDckStyle*) are allowed, the first layer that matches counts.
# --headers-only  checks the headers (.h, .hpp, .inc) only; by default the
#            sources are checked too.
#
# Every file of the folder (subfolders aside) must belong to a layer, so a new
# unit is placed on purpose. Exits non-zero and names each offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

headers_only=0
if [[ ${1:-} == --headers-only ]]; then
  headers_only=1
  shift
fi
if (($# < 2)); then
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
fi
folder=${1%/}
shift
[[ -d $folder ]] || { echo "check-layers: no folder $folder" >&2; exit 2; }

# patterns[i] and levels[i]: every unit pattern with its layer, lowest first.
patterns=()
levels=()
level=0
for layer in "$@"; do
  for unit in ${layer//,/ }; do
    patterns+=("$unit")
    levels+=("$level")
  done
  level=$((level + 1))
done

# The layer of a unit name, or -1.
layer_of() {
  local i
  for i in "${!patterns[@]}"; do
    # shellcheck disable=SC2053 # the pattern is meant to match as a pattern
    if [[ $1 == ${patterns[$i]} ]]; then
      echo "${levels[$i]}"
      return
    fi
  done
  echo -1
}

status=0
shopt -s nullglob
for file in "$folder"/*.h "$folder"/*.hpp "$folder"/*.inc "$folder"/*.cpp; do
  case $file in
    *.cpp) ((headers_only)) && continue ;;
  esac
  name=$(basename "$file")
  unit=${name%.*}
  own=$(layer_of "$unit")
  if ((own < 0)); then
    echo "$file: unit $unit is in no layer" >&2
    status=1
    continue
  fi
  while IFS=: read -r line target; do
    used=$(basename "$target")
    used=${used%.*}
    theirs=$(layer_of "$used")
    if ((theirs < 0)); then
      echo "$file:$line: includes $target, which is in no layer" >&2
      status=1
    elif ((theirs > own)); then
      echo "$file:$line: $unit (layer $((own + 1))) includes $target of a higher layer ($((theirs + 1)))" >&2
      status=1
    fi
  done < <(grep -n -E "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder/" "$file" |
    sed -E "s|^([0-9]+):[^\"]*\"$folder/([^\"]*)\".*|\\1:\\2|")
done
if ((status == 0)); then
  echo "layers of $folder: ok"
fi
exit $status
