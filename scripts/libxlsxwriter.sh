#!/usr/bin/env bash
# Builds libxlsxwriter, the library that writes the xlsx workbooks, into
# .deps/libxlsxwriter: the release Debian ships (1.1.4, from Debian's source
# archive, its checksum checked) with the library's own locale-independent
# number printing turned on. The build Debian ships prints numbers with 16
# significant digits, so a number of 17 would come back as another number;
# with this option every number reads back as the same double.
# The build finds this copy first and falls back on the system's library.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=$top/.deps/libxlsxwriter
[ -f "$prefix/lib/libxlsxwriter.a" ] && [ -f "$prefix/lib/pkgconfig/xlsxwriter.pc" ] && exit 0
version=1.1.4
sha256=b379eb35fdd9c653ebe72485b9c992f612c7ea66f732784457997d6e782f619b
url=http://deb.debian.org/debian/pool/main/libx/libxlsxwriter/libxlsxwriter_$version.orig.tar.gz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "building libxlsxwriter $version into $prefix"
if ! curl -fsSL --retry 3 -o "$work/src.tar.gz" "$url"; then
  echo "libxlsxwriter: cannot download $url; the system's library is used (numbers keep 16 digits)" >&2
  exit 0
fi
echo "$sha256  $work/src.tar.gz" | sha256sum -c --quiet - || { echo "libxlsxwriter: checksum mismatch" >&2; exit 1; }
tar -xzf "$work/src.tar.gz" -C "$work"
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
cmake -S "$src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DUSE_DTOA_LIBRARY=ON \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=ON -DCMAKE_INSTALL_PREFIX="$prefix.new" >/dev/null
cmake --build "$work/build" -j "${CELLBRG_JOBS:-$(nproc)}" >/dev/null
rm -rf "$prefix.new"
cmake --install "$work/build" >/dev/null
# The pkg-config file names the prefix it was installed to.
sed -i "s|$prefix.new|$prefix|g" "$prefix.new/lib/pkgconfig/xlsxwriter.pc"
rm -rf "$prefix"
mv "$prefix.new" "$prefix"
