#!/usr/bin/env bash
# archive_tree.sh [BUILD_DIR] [FILES]: a whole archive converted on the command
# line. Writes a tree of FILES (default 5,000) worksheets of 1 to 20 KB in 50
# folders, then times, each on a fresh copy:
#   floor:     cp -r of the tree and sync (the same bytes written durably)
#   files:     cellbrg FILE... over every file, one process
#   -j 1:      cellbrg --to mrl -j 1 TREE
#   -j 8:      cellbrg --to mrl -j 8 TREE
# and prints each against the floor (targets: -j 8 at most 2x the floor, -j 1
# no slower than files).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
files=${2:-5000}
cellbrg=$build/shell/cellbrg
[ -x "$cellbrg" ] && [ -x "$build/bench/bench_archive_tree" ] ||
  { echo "build $build first (targets cellbrg, bench_archive_tree)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
CELLBRG_BENCH_TREE=$work/tree CELLBRG_BENCH_TREE_FILES=$files "$build/bench/bench_archive_tree" \
  --benchmark_filter=none >/dev/null
echo "tree: $(find "$work/tree" -type f | wc -l) files, $(du -sh "$work/tree" | cut -f1)"
sync

# Seconds taken by a command, run in $work.
timed() {
  local t0 t1
  t0=$EPOCHREALTIME
  (cd "$work" && "$@" >/dev/null 2>&1) || true
  t1=$EPOCHREALTIME
  echo "${t0/[.,]/} ${t1/[.,]/}" | awk '{printf "%.2f", ($2 - $1) / 1e6}'
}
fresh() { rm -rf "$work/run" "$work"/*.ERR; cp -r "$work/tree" "$work/run"; sync; }

rm -rf "$work/copy"
floor=$(timed bash -c 'cp -r tree copy && sync')
rm -rf "$work/copy"
fresh; all=$(timed bash -c "find run -type f -print0 | xargs -0 \"$cellbrg\" --")
fresh; one=$(timed "$cellbrg" --to mrl -q -j 1 run)
fresh; eight=$(timed "$cellbrg" --to mrl -q -j 8 run)
converted=$(find "$work/run" -name '*.MRL' | wc -l)
ratio() { awk -v a="$1" -v b="$floor" 'BEGIN {printf "%.1fx", a / b}'; }
printf '%-30s %6ss\n' "floor (cp -r, sync)" "$floor"
printf '%-30s %6ss  %s\n' "cellbrg FILE..." "$all" "$(ratio "$all")"
printf '%-30s %6ss  %s\n' "cellbrg --to mrl -j 1 TREE" "$one" "$(ratio "$one")"
printf '%-30s %6ss  %s\n' "cellbrg --to mrl -j 8 TREE" "$eight" "$(ratio "$eight")"
echo "outputs of the -j 8 run: $converted"
