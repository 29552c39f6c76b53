#!/bin/sh
# The Wayland program's Debian package, checked as Debian checks packages (lintian, the hardening of
# the program, the licence and changelog it shares with the X11 program's package), then unpacked
# into a private root (never this machine's) and the installed program run under a headless sway:
# it shows the renderer's frame pixel for pixel and a key ends it.
# Usage: package_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=x11_host/tests/package_lib.sh
. "$here/../../x11_host/tests/package_lib.sh"
start_test

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null || fail "cpack failed"
arch=$(dpkg --print-architecture)
deb=$work/pkg/zephyrine-wayland_${version}_$arch.deb
[ -f "$deb" ] || fail "no zephyrine-wayland_${version}_$arch.deb among [$(ls "$work/pkg")]"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$work/pkg/zephyrine_${version}_$arch.deb" "$work/x11"
program=$work/root/usr/bin/zephyrine-wayland

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zephyrine-wayland ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Source)" = zephyrine ] || fail "Source: $(field Source)"
[ "$(field Maintainer)" = "$(dpkg-deb -f "$work/pkg/zephyrine_${version}_$arch.deb" Maintainer)" ] ||
    fail "Maintainer: $(field Maintainer), not the X11 package's"
for lib in libc6 libwayland-client0; do
    field Depends | grep -q "$lib" || fail "Depends lacks $lib: $(field Depends)"
done
case "$(field Depends)" in *libx11*) fail "Depends names X11: $(field Depends)" ;; esac
files=$(cd "$work/root" && find . -type f | sort | tr '\n' ' ')
[ "$files" = "./usr/bin/zephyrine-wayland ./usr/share/doc/zephyrine-wayland/changelog.gz\
 ./usr/share/doc/zephyrine-wayland/copyright ./usr/share/man/man6/zephyrine-wayland.6.gz " ] ||
    fail "the package holds [$files]"
# The X11 package's test reads the licence and changelog; this one's are the very same files.
for doc in copyright changelog.gz; do
    cmp -s "$work/root/usr/share/doc/zephyrine-wayland/$doc" "$work/x11/usr/share/doc/zephyrine/$doc" ||
        fail "$doc differs from the X11 package's"
done
check_as_debian "$deb" "$program"
echo "package: ok"

# The installed program under a real sway, as its own tests drive the built one.
for case in "picture 1920x1080 cover" key; do
    # shellcheck disable=SC2086  # the case and its arguments
    ZEPHYRINE_WAYLAND_PROGRAM=$program "$here/wayland_test.sh" "$build" $case || fail "installed program: $case"
done
