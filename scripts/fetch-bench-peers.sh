#!/usr/bin/env bash
# Fetches the sources of the XML benchmark's peers (pugixml, tinyxml2) from
# Debian's source packages and unpacks them into DIR (default build/peers),
# where the bench build finds them and compiles them at the project's own
# flags. Optional: without them bench_xml links the distribution's shared
# libraries and says so. Leaves the machine's apt configuration alone: the
# source index goes to a private list folder inside DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/peers}
mkdir -p "$dir/apt/lists/partial"
dir=$(cd "$dir" && pwd)
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src http://deb.debian.org/debian $suite main" >"$dir/apt/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache::archives=$dir/apt")
apt-get "${apt_opts[@]}" update
cd "$dir"
apt-get "${apt_opts[@]}" source --download-only pugixml tinyxml2
for dsc in pugixml_*.dsc tinyxml2_*.dsc; do
  name=${dsc%%_*}
  rm -rf "$name"
  if command -v dpkg-source >/dev/null; then
    # Debian's patches applied: the sources its packages are built from.
    dpkg-source --no-check -x "$dsc" "$name"
  else
    mkdir "$name"
    tar -xf "$(ls "$name"_*.orig.tar.* | head -n1)" -C "$name" --strip-components=1
  fi
done
echo "peer sources in $dir: $(ls -d "$dir"/pugixml "$dir"/tinyxml2 | tr '\n' ' ')"
