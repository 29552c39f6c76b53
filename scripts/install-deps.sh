#!/bin/sh
# Installs the Debian packages the project needs, when any is missing.
# Usage: scripts/install-deps.sh [all|native|web]   (default: all)
set -eu
native="g++ make cmake pkg-config libgtest-dev libbenchmark-dev libpng-dev
 libx11-dev libxext-dev libxrender-dev libxrandr-dev libxinerama-dev libwebp-dev libmpfr-dev python3-mpmath
 clang libclang-rt-14-dev clang-tidy clang-tools clang-format dpkg-dev fakeroot mandoc groff man-db file e2fsprogs
 libwayland-dev wayland-protocols sway grim wtype swayidle wayland-utils"
windows="g++-mingw-w64-x86-64 wine wine64 xvfb xdotool x11-apps x11-utils imagemagick zip
 xserver-xephyr xscreensaver xscreensaver-data lintian devscripts desktop-file-utils
 mate-screensaver dbus-daemon dconf-service libglib2.0-bin"
# The web page: emscripten builds it, node runs its tests and installs the browser driver from npm
# (scripts/install-node-deps.sh), and the tests drive Debian's chromium.
web="cmake make emscripten nodejs chromium imagemagick"
case "${1:-all}" in
  native) wanted="$native" ;;
  web) wanted="$web" ;;
  all) wanted="$native $windows $web" ;;
  *) echo "usage: $0 [all|native|web]" >&2; exit 2 ;;
esac

missing=""
for p in $wanted; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
# shellcheck disable=SC2086
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
