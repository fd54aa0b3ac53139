#!/usr/bin/env bash
# Installs the Debian packages that building, testing, benchmarking and
# running Kestrane need, and nothing when all of them are present.
# Works as root or through sudo.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config            # compiler and build
  googletest libgtest-dev libgmock-dev        # tests
  libbenchmark-dev                            # benchmarks
  clang libclang-rt-14-dev                    # fuzz targets (libFuzzer)
  clang-format                                # the formatting check
  libfreetype-dev libfontconfig-dev fonts-dejavu-core  # text
  libpng-dev                                  # PNG codec
  libsdl2-dev libx11-dev libxext-dev xvfb     # the demo's windows and their shapes; display tests grab X screens
  libxfixes-dev                               # the demo follows a compositing manager coming and going
  libxtst-dev                                 # display tests inject X input
  openbox                                     # display tests run under a reparenting window manager
  icewm                                       # ... and under one with a task bar
  xcompmgr                                    # display tests run under a compositing manager too
  weston xwayland                             # display tests run on a Wayland desktop through XWayland
  mutter sway dbus x11-xserver-utils grim     # ... under GNOME's manager (X11 and Wayland) and sway (grim: its screen)
  libpugixml-dev libtinyxml2-dev libpixman-1-dev  # peers measured by bench/ only
  python3                                     # resource generators checked by the tests
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
