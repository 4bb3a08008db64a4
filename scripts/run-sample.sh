#!/usr/bin/env bash
# Builds the programs and converts the bundled sample MRL files in a scratch
# copy of examples/, then shows the Lotus files written and the error log.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
bash "$top/scripts/build.sh" "$top/build" -DCELLBRG_TESTS=OFF -DCELLBRG_BENCH=OFF
work=$(mktemp -d)
cp "$top"/examples/*.MRL "$work"/
cd "$work"
for f in *.MRL; do
  "$top/build/shell/cellbrg" "$f"
done
ls -l "$work"
echo "--- MRL2WKS.ERR"
tr -d '\r' < MRL2WKS.ERR
echo "(results in $work)"
