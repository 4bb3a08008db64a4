#!/usr/bin/env bash
# whole_process.sh [mrl|lotus] [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]: times RUNS
# whole cellbrg processes converting one generated file against RUNS `cp` of
# the same file, and prints both and their ratio (target: at most 1.5). With
# OTHER_BUILD_DIR (another tree's build, say the one before a change), its
# cellbrg is timed in the same runs, side by side.
#   mrl:   BENCH.MRL, the ~60 KB sheet bench_mrl_to_lotus converts in memory
#          (CELLBRG_BENCH_MRL_BYTES=N in the environment: about N bytes)
#   lotus: BENCH.WK1, the ~57 KB worksheet bench_lotus_to_mrl converts in memory
#          (about 50000 bytes of MRL cells, most of them formulas)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-mrl}
build=${2:-$top/build}
runs=${3:-300}
other=${4:-}
case $kind in
    mrl) bench=bench_mrl_to_lotus; file=BENCH.MRL; var=CELLBRG_BENCH_MRL; log=MRL2WKS.ERR; out=BENCH.WKS ;;
    lotus) bench=bench_lotus_to_mrl; file=BENCH.WK1; var=CELLBRG_BENCH_WK1; log=WKS2MRL.ERR; out=BENCH.MRL ;;
    *) echo "usage: $0 [mrl|lotus] [BUILD_DIR] [RUNS] [OTHER_BUILD_DIR]" >&2; exit 2 ;;
esac
cellbrg=$build/shell/cellbrg
[ -x "$cellbrg" ] && [ -x "$build/bench/$bench" ] || { echo "build $build first (targets cellbrg, $bench)" >&2; exit 1; }
before=${other:+$other/shell/cellbrg}
[ -z "$before" ] || [ -x "$before" ] || { echo "no cellbrg in $other" >&2; exit 1; }

work=$(mktemp -d)
target=$(mktemp)
trap 'rm -rf "$work" "$target"' EXIT
env "$var=$work/$file" "$build/bench/$bench" --benchmark_filter=none >/dev/null 2>&1 || true
[ -s "$work/$file" ] || { echo "could not write the benchmark file" >&2; exit 1; }
cd "$work"

# The commands alternate, so that a change of machine load hits all of them;
# cellbrg syncs its output before it puts it in place, so `cp` followed by a
# `sync` of the copy is timed too;
# each process is timed alone (bash's clock needs no process of its own) and
# the medians are compared.
"$cellbrg" "$file"; cp "$file" "$target"   # warm the page cache
[ -s "$out" ] || { echo "the benchmark file did not convert" >&2; exit 1; }
[ -z "$before" ] || "$before" "$file"
: >"$work/times"
# The other cellbrg, when given, runs in a second round of the same three
# steps, so that each conversion follows a plain `cp` as the first does.
round() {  # round CELLBRG TAG
    local t0 t1 t2 t3
    t0=$EPOCHREALTIME; cp "$file" "$target"; t1=$EPOCHREALTIME
    "$1" "$file"; t2=$EPOCHREALTIME
    cp "$file" "$target"; sync "$target"; t3=$EPOCHREALTIME
    echo "$2 ${t0/[.,]/} ${t1/[.,]/} ${t2/[.,]/} ${t3/[.,]/}" >>"$work/times"
}
for ((i = 0; i < runs; ++i)); do
    round "$cellbrg" this
    [ -z "$before" ] || round "$before" other
done
rm -f "$log"
size=$(stat -c %s "$file")
sort_median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
cp_us=$(awk '{print $3 - $2}' "$work/times" | sort_median)
conv_us=$(awk '$1 == "this" {print $4 - $3}' "$work/times" | sort_median)
sync_us=$(awk '{print $5 - $4}' "$work/times" | sort_median)
before_us=$(awk '$1 == "other" {print $4 - $3} END {if (!NR) print 0}' "$work/times" | sort_median)
awk -v c="$conv_us" -v p="$cp_us" -v y="$sync_us" -v b="$before_us" -v n="$runs" -v s="$size" -v f="$file" 'BEGIN {
    printf "file: %d bytes, %d runs each (medians)\n", s, n
    printf "cellbrg %s: %.3f ms per process\n", f, c / 1e3
    printf "cp %s:      %.3f ms per process\n", f, p / 1e3
    printf "cp + sync:        %.3f ms (the copy made as durable as the output)\n", y / 1e3
    printf "ratio: %.2f (target <= 1.5); against cp + sync: %.2f\n", c / p, c / y
    if (b > 0) {
        printf "other cellbrg:    %.3f ms per process\n", b / 1e3
        printf "its ratio: %.2f; against cp + sync: %.2f\n", b / p, b / y
    }
}'
