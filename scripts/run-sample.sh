#!/usr/bin/env bash
# Builds the programs and converts the bundled sample MRL files in a scratch
# copy of examples/, then shows the Lotus files written and the error log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
# Its own build tree: the test command's build/ keeps its tests.
bash "$top/scripts/build.sh" "$top/build-sample" -DCMAKE_BUILD_TYPE=Release \
  -DCELLBRG_TESTS=OFF -DCELLBRG_BENCH=OFF -DCELLBRG_SANITIZE=OFF
work=$(mktemp -d)
cp "$top"/examples/*.MRL "$work"/
cd "$work"
for f in *.MRL; do
  "$top/build-sample/shell/cellbrg" "$f"
done
ls -l "$work"
echo "--- MRL2WKS.ERR"
tr -d '\r' < MRL2WKS.ERR
echo "(results in $work)"
