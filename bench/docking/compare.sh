#!/usr/bin/env bash
# Today's bench_docking against an earlier revision's, in one run: builds the
# program at BASE (a copy of that revision's tree under build/compare/, kept
# for the next run, with this tree's bench/docking and the bench headers it
# includes copied in; Release) and in this tree (build/bench unless BUILD_DIR
# is set), then runs the two in turn, ROUNDS times (default 3), and prints
# each figure of both side by side with base / this per round, then the best
# round of each and their ratio (the machine may be shared: the best of the
# rounds is the least disturbed). BASE may be any revision with the docking
# library, also one from before bench/docking.
#
#   bench/docking/compare.sh BASE [N...]
#
# Set CMAKE_ARGS for more configure options (e.g. a compiler launcher).
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BASE [N...]" >&2
  exit 2
fi
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
base=$(git -C "$root" rev-parse --short "$1^{commit}")
shift
build=${BUILD_DIR:-$root/build/bench}
rounds=${ROUNDS:-3}
jobs=${JOBS:-4}
read -r -a extra <<<"${CMAKE_ARGS:-}"

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

build_bench() {  # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRANE_BENCH=ON -DKESTRANE_TESTS=OFF \
    "${extra[@]}" >/dev/null
  cmake --build "$2" -j "$jobs" --target bench_docking >/dev/null
}

src=$root/build/compare/$base
if [[ ! -d $src/src ]]; then
  # A plain copy of the tree: nothing to register with git, nothing left over
  # when build/ is removed. Unpacked aside first, so a failed copy is not kept.
  rm -rf "$src/src.part"
  mkdir -p "$src/src.part"
  git -C "$root" archive "$base" | tar -x -C "$src/src.part"
  [[ -d $src/src.part/docking ]] || { echo "$base has no docking library" >&2; exit 1; }
  mv "$src/src.part" "$src/src"
fi
# The program as it is here, with the shared bench headers it includes (a base
# may predate them, or have older ones).
rm -rf "$src/src/bench/docking"
cp -r "$root/bench/docking" "$src/src/bench/docking"
for header in $(sed -n 's|^#include "\(bench/[^"]*\)".*|\1|p' "$root"/bench/docking/*.cpp | sort -u); do
  cp "$root/$header" "$src/src/$header"
done
echo "building bench_docking at $base and in $root ..." >&2
build_bench "$src/src" "$src/build"
build_bench "$root" "$build"

old=$src/build/bench/bench_docking
new=$build/bench/bench_docking
for ((r = 1; r <= rounds; ++r)); do
  "$old" --rows "$@" | sed "s/^/base $r /" >>"$rows"
  "$new" --rows "$@" | sed "s/^/this $r /" >>"$rows"
done

changes=$(git -C "$root" diff --quiet HEAD || echo ' with changes')
echo "base $base, this $(git -C "$root" rev-parse --short HEAD)$changes; CPU ms of the whole operation (resize: 100 of them)"
awk -v rounds="$rounds" '
  { key = $3 " " $4; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    ms[$1, $2, key] = $5; paints[$1, key] = $6; peak[$1, key] = $7 }
  END {
    printf "%-7s %6s", "op", "N"
    for (r = 1; r <= rounds; ++r) printf " %9s %9s %6s", "base" r, "this" r, "ratio"
    printf " %9s %9s %6s %7s %7s %8s %8s\n", "best", "best", "ratio", "paints", "paints", "peak MiB", "peak MiB"
    printf "%-7s %6s", "", ""
    for (r = 1; r <= rounds; ++r) printf " %9s %9s %6s", "", "", ""
    printf " %9s %9s %6s %7s %7s %8s %8s\n", "base", "this", "", "base", "this", "base", "this"
    for (i = 1; i <= n; ++i) {
      split(order[i], k, " ")
      printf "%-7s %6s", k[1], k[2]
      for (r = 1; r <= rounds; ++r) {
        a = ms["base", r, order[i]]; b = ms["this", r, order[i]]
        printf " %9.2f %9.2f %5.2fx", a, b, (b > 0 ? a / b : 0)
        if (r == 1 || a < ba) ba = a
        if (r == 1 || b < bb) bb = b
      }
      printf " %9.2f %9.2f %5.2fx", ba, bb, (bb > 0 ? ba / bb : 0)
      printf " %7d %7d %8.1f %8.1f\n", paints["base", order[i]], paints["this", order[i]], peak["base", order[i]],
        peak["this", order[i]]
    }
  }' "$rows"
