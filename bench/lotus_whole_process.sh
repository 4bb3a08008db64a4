#!/usr/bin/env bash
# lotus_whole_process.sh [BUILD_DIR] [RUNS]: times RUNS whole `cellbrg BENCH.WK1`
# processes against RUNS `cp BENCH.WK1 /tmp/x` processes on the same generated
# worksheet of about 57 KB (the one bench_lotus_to_mrl converts in memory:
# about 50000 bytes of MRL cells, most of them formulas), and prints both and
# their ratio. The target is a ratio of at most 1.5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-300}
cellbrg=$build/shell/cellbrg
bench=$build/bench/bench_lotus_to_mrl
[ -x "$cellbrg" ] && [ -x "$bench" ] || { echo "build $build first (targets cellbrg, bench_lotus_to_mrl)" >&2; exit 1; }

work=$(mktemp -d)
target=$(mktemp)
trap 'rm -rf "$work" "$target"' EXIT
CELLBRG_BENCH_WK1="$work/BENCH.WK1" "$bench" --benchmark_filter=none >/dev/null 2>&1 || true
[ -s "$work/BENCH.WK1" ] || { echo "could not write the benchmark worksheet" >&2; exit 1; }
cd "$work"

# The two commands alternate, so that a change of machine load hits both;
# each process is timed alone and the medians are compared.
"$cellbrg" BENCH.WK1; cp BENCH.WK1 "$target"   # warm the page cache
grep -q "No errors." WKS2MRL.ERR || { echo "the worksheet did not convert cleanly" >&2; exit 1; }
: >"$work/times"
for ((i = 0; i < runs; ++i)); do
    t0=$EPOCHREALTIME; cp BENCH.WK1 "$target"; t1=$EPOCHREALTIME
    "$cellbrg" BENCH.WK1; t2=$EPOCHREALTIME
    echo "${t0/[.,]/} ${t1/[.,]/} ${t2/[.,]/}" >>"$work/times"
done
rm -f WKS2MRL.ERR
size=$(stat -c %s BENCH.WK1)
sort_median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
cp_us=$(awk '{print $2 - $1}' "$work/times" | sort_median)
conv_us=$(awk '{print $3 - $2}' "$work/times" | sort_median)
awk -v c="$conv_us" -v p="$cp_us" -v n="$runs" -v s="$size" 'BEGIN {
    printf "file: %d bytes, %d runs each (medians)\n", s, n
    printf "cellbrg BENCH.WK1: %.3f ms per process\n", c / 1e3
    printf "cp BENCH.WK1:      %.3f ms per process\n", p / 1e3
    printf "ratio: %.2f (target <= 1.5)\n", c / p
}'
