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

now() { date +%s%N; }
time_runs() {  # command...: nanoseconds for $runs runs
    local start end
    start=$(now)
    for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
    end=$(now)
    echo $((end - start))
}

# One warm-up of each, so both start from a warm page cache.
"$cellbrg" BENCH.MRL; cp BENCH.MRL "$target"
cp_ns=$(time_runs cp BENCH.MRL "$target")
conv_ns=$(time_runs "$cellbrg" BENCH.MRL)
rm -f MRL2WKS.ERR
size=$(stat -c %s BENCH.MRL)
awk -v c="$conv_ns" -v p="$cp_ns" -v n="$runs" -v s="$size" 'BEGIN {
    printf "file: %d bytes, %d runs each\n", s, n
    printf "cellbrg BENCH.MRL: %.3f ms per process\n", c / n / 1e6
    printf "cp BENCH.MRL:      %.3f ms per process\n", p / n / 1e6
    printf "ratio: %.2f (target <= 1.5)\n", c / p
}'
