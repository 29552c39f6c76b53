#!/bin/sh
# Installs the npm packages of the browser tests (web/tests/browser/package.json, versions pinned
# in its package-lock.json) into build/node_modules, never globally; again only when the lock
# changed. npm comes with Debian's nodejs here, or as Debian's own npm package.
set -eu
cd "$(dirname "$0")/.."
dir=build/node
if [ -d "$dir/node_modules" ] && cmp -s web/tests/browser/package-lock.json "$dir/package-lock.json"; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  scripts/install-deps.sh web
  command -v npm >/dev/null || {
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
    $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends npm
  }
fi
rm -rf "$dir"
mkdir -p "$dir"
cp web/tests/browser/package.json web/tests/browser/package-lock.json "$dir/"
(cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
