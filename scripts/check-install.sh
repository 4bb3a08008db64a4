#!/usr/bin/env bash
# check-install.sh BUILD_DIR: installs a build into a scratch prefix and checks
# that both programs run from there and both manual pages are in place.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/cellbrg bin/keymix share/man/man1/cellbrg.1 share/man/man1/keymix.1 \
         share/doc/cellbrg_keymix/README.md share/doc/cellbrg_keymix/LICENSE \
         share/doc/cellbrg_keymix/examples/SAMPLE.MAC; do
  [ -e "$prefix/$f" ] || { echo "install: $f is missing"; exit 1; }
done
"$prefix/bin/cellbrg" --version >/dev/null
"$prefix/bin/keymix" --version >/dev/null
if command -v man >/dev/null 2>&1; then
  for page in cellbrg keymix; do
    MANWIDTH=80 man -l "$prefix/share/man/man1/$page.1" 2>/dev/null | grep -q "^NAME" \
      || { echo "install: man -l cannot show $page.1"; exit 1; }
  done
fi
echo "install: both programs, both manual pages, README, LICENSE and samples in place"
