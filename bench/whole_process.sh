#!/usr/bin/env bash
# whole_process.sh [BUILD_DIR] [RUNS]: times RUNS whole `cellbrg BENCH.MRL`
# processes against RUNS `cp BENCH.MRL /tmp/x` processes on the same generated
# sheet of about 60 KB (the one bench_mrl_to_lotus converts in memory), and
# prints both and their ratio. The target is a ratio of at most 1.5.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-300}
cellbrg=$build/shell/cellbrg
bench=$build/bench/bench_mrl_to_lotus
[ -x "$cellbrg" ] && [ -x "$bench" ] || { echo "build $build first (targets cellbrg, bench_mrl_to_lotus)" >&2; exit 1; }

work=$(mktemp -d)
target=$(mktemp)
trap 'rm -rf "$work" "$target"' EXIT
CELLBRG_BENCH_MRL="$work/BENCH.MRL" "$bench" --benchmark_filter=none >/dev/null 2>&1 || true
[ -s "$work/BENCH.MRL" ] || { echo "could not write the benchmark sheet" >&2; exit 1; }
cd "$work"

# The two commands alternate, so that a change of machine load hits both;
# each process is timed alone (bash's clock needs no process of its own) and
# the medians are compared.
"$cellbrg" BENCH.MRL; cp BENCH.MRL "$target"   # warm the page cache
: >"$work/times"
for ((i = 0; i < runs; ++i)); do
    t0=$EPOCHREALTIME; cp BENCH.MRL "$target"; t1=$EPOCHREALTIME
    "$cellbrg" BENCH.MRL; t2=$EPOCHREALTIME
    echo "${t0/[.,]/} ${t1/[.,]/} ${t2/[.,]/}" >>"$work/times"
done
rm -f MRL2WKS.ERR
size=$(stat -c %s BENCH.MRL)
sort_median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
cp_us=$(awk '{print $2 - $1}' "$work/times" | sort_median)
conv_us=$(awk '{print $3 - $2}' "$work/times" | sort_median)
awk -v c="$conv_us" -v p="$cp_us" -v n="$runs" -v s="$size" 'BEGIN {
    printf "file: %d bytes, %d runs each (medians)\n", s, n
    printf "cellbrg BENCH.MRL: %.3f ms per process\n", c / 1e3
    printf "cp BENCH.MRL:      %.3f ms per process\n", p / 1e3
    printf "ratio: %.2f (target <= 1.5)\n", c / p
}'
