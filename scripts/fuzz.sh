#!/usr/bin/env bash
# fuzz.sh BUILD_DIR SECONDS: runs every fuzz target of a CELLBRG_FUZZ build
# from its seed corpus for SECONDS seconds each; any crash, leak or timeout fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd); secs=${2:-30}
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=${bin##*/fuzz_}
  seeds="$top/fuzz/corpus/$name"
  work=$(mktemp -d)
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  # Inputs that once failed start the run too (they are also replayed by ctest).
  [ -d "$top/fuzz/regressions/$name" ] && cp "$top/fuzz/regressions/$name"/* "$work"/ 2>/dev/null || true
  # The Lotus reader, the listing and the export also start from the shared real worksheets, when present.
  shared="$top/../shared/testdata/lotus"
  if { [ "$name" = lotus_reader ] || [ "$name" = listing ] || [ "$name" = export ]; } && [ -d "$shared" ]; then cp "$shared"/*.[wW][kK]* "$work"/ 2>/dev/null || true; fi
  echo "fuzz $name: ${secs}s"
  if ! (cd "$work" && "$bin" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 \
          -print_final_stats=0 "$work" >"$work.log" 2>&1); then
    echo "fuzz $name FAILED:"; tail -50 "$work.log"; status=1
  fi
  rm -rf "$work" "$work.log"
done
exit $status
