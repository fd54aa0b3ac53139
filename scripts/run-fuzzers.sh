#!/usr/bin/env bash
# Runs every fuzz target built in <build dir>/fuzz over its seed corpus for a
# few seconds. New inputs go to a scratch folder; the checked-in corpus stays.
set -euo pipefail
build=${1:?build folder}
seconds=${FUZZ_SECONDS:-4}
corpus_root=$(cd "$(dirname "$0")/../fuzz/corpus" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
shopt -s nullglob
targets=("$build"/fuzz/fuzz_*)
for target in "${targets[@]}"; do
  [[ -x "$target" && -f "$target" ]] || continue
  name=$(basename "$target")
  seeds="$corpus_root/$name"
  [[ -d "$seeds" ]] || { echo "no seed corpus for $name" >&2; exit 1; }
  mkdir -p "$scratch/$name"
  echo "fuzzing $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -print_final_stats=0 \
    -artifact_prefix="$scratch/" "$scratch/$name" "$seeds" 2> "$scratch/$name.log" ||
    { tail -50 "$scratch/$name.log" >&2; echo "fuzz target $name failed" >&2; exit 1; }
done
echo "fuzzed ${#targets[@]} targets"
