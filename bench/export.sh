#!/usr/bin/env bash
# export.sh [BUILD_DIR] [RUNS]: the export measured as whole cellbrg processes,
# median time of RUNS runs and the most memory one used (peak resident size):
#   - BENCH.MRL, the ~15 MB file of bench_export, converted to a Lotus
#     worksheet (today's direction), to xlsx and to CSV
#     (targets: xlsx at most 3x the WKS time, memory below 10x the input);
#   - opf-peyneval.wk1 (the largest shared worksheet) to xlsx, against
#     LibreOffice (soffice --convert-to xlsx) and Gnumeric (ssconvert) where
#     they are installed (targets: 0.02x and 0.1x their times).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-5}
cellbrg=$build/shell/cellbrg
[ -x "$cellbrg" ] && [ -x "$build/bench/bench_export" ] || { echo "build $build first (targets cellbrg, bench_export)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CELLBRG_BENCH_EXPORT_MRL=$work/BENCH.MRL "$build/bench/bench_export" --benchmark_filter=none >/dev/null 2>&1 || true
[ -s "$work/BENCH.MRL" ] || { echo "could not write the benchmark file" >&2; exit 1; }
cd "$work"

# measure NAME FILE COMMAND...: the median wall time of RUNS runs and the
# largest peak resident size, through GNU time.
measure() {
  local name=$1 file=$2; shift 2
  "$@" >/dev/null 2>&1 || true   # warm the page cache
  : >"$work/m"
  for ((i = 0; i < runs; ++i)); do
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" >/dev/null 2>&1 || true
    cat "$work/t" >>"$work/m"
  done
  local size; size=$(stat -c %s "$file")
  sort -n "$work/m" | awk -v n="$name" -v s="$size" '
    {t[NR] = $1; if ($2 > m) m = $2}
    END {printf "%-34s %8.3f s  %8.1f MB peak  (%.1fx the input)\n", n, t[int((NR + 1) / 2)], m / 1024, m * 1024 / s}'
}

echo "BENCH.MRL: $(stat -c %s BENCH.MRL) bytes, $runs runs each (median time, largest peak memory)"
measure "cellbrg BENCH.MRL (to WKS)" BENCH.MRL "$cellbrg" -q BENCH.MRL
measure "cellbrg --to xlsx BENCH.MRL" BENCH.MRL "$cellbrg" -q --to xlsx BENCH.MRL
measure "cellbrg --to csv BENCH.MRL" BENCH.MRL "$cellbrg" -q --to csv BENCH.MRL

peyneval=$top/../shared/testdata/lotus/opf-peyneval.wk1
if [ -f "$peyneval" ]; then
  cp "$peyneval" .
  echo "opf-peyneval.wk1: $(stat -c %s opf-peyneval.wk1) bytes"
  measure "cellbrg --to xlsx opf-peyneval.wk1" opf-peyneval.wk1 "$cellbrg" -q --to xlsx opf-peyneval.wk1
  if command -v soffice >/dev/null; then
    mkdir -p lo
    measure "soffice --convert-to xlsx" opf-peyneval.wk1 env HOME="$work" soffice \
      -env:UserInstallation="file://$work/profile" --headless --norestore --convert-to xlsx --outdir lo opf-peyneval.wk1
  fi
  if command -v ssconvert >/dev/null; then
    measure "ssconvert" opf-peyneval.wk1 ssconvert opf-peyneval.wk1 peyneval-gnumeric.xlsx
  fi
fi
