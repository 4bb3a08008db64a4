#!/usr/bin/env bash
# first_section.sh README BINDIR TESTDATA: the commands of README's first
# section, run as written on a copy of the real worksheets (with upper- and
# lower-case names and a name with a space), give every file a result or name
# it in what they write, and fail (exit status 1) when a file was not converted.
# Exits 77 (skipped) when the test data is absent.
set -uo pipefail
readme=$1; bindir=$(cd "$2" && pwd); data=$3/lotus
[ -d "$data" ] || { echo "no shared test data in $data: not run"; exit 77; }
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
mkdir "$work/old-sheets"
cp "$data"/*.wk1 "$data"/*.wks "$work/old-sheets/"
cp "$data/opf-pf.wk1" "$work/old-sheets/MY PLAN.WK1"
cp "$(dirname "$readme")/examples/BUDGET.MRL" "$work/old-sheets/budget.mrl"
# The section's second block: from its "cd" line to the block's end.
commands=$(awk '/^## You have old MRL files/ {in_section = 1; next}
                in_section && /^## / {exit}
                in_section && /^    cd / {in_block = 1}
                in_block && !/^    / {exit}
                in_block {print substr($0, 5)}' "$readme")
[ -n "$commands" ] || { echo "README's first section has no block that starts with cd"; exit 1; }
echo "$commands"
commands=${commands//\~\/old-sheets/$work/old-sheets}
inputs=("$work"/old-sheets/*)
# Each command's failure is noted: its trailing comment goes, a note follows.
script=$(sed -E 's/[[:space:]]+#[^'"'"'"]*$//; s/$/ || echo $? >>"$STATUSES"/' <<<"$commands")
(cd "$work" && PATH="$bindir:$PATH" HOME="$work" STATUSES="$work/statuses" bash -c "$script") >"$work/out" 2>"$work/err"
status=$(sort -u "$work/statuses" 2>/dev/null | tr '\n' ' ')
result=0
cd "$work"
for f in "${inputs[@]##*/}"; do
  base=${f%.*}
  if find . -path ./old-sheets -prune -o \( -name "$base.MRL" -o -name "$base.WKS" -o -name "$base.xlsx" \) -print |
     grep -q . || find old-sheets -newer "$work/out" \( -name "$base.MRL" -o -name "$base.WKS" -o -name "$base.xlsx" \) |
     grep -q .; then
    continue
  fi
  if cat "$work/err" "$work"/*.txt 2>/dev/null | grep -qF "$f: "; then continue; fi
  echo "$f was neither converted nor named in what the commands wrote"; result=1
done
find . -name "MY PLAN.*" ! -path "./old-sheets/MY PLAN.WK1" | grep -q . ||
  { echo "the name with a space was not converted"; result=1; }
if cat "$work/err" "$work"/*.txt 2>/dev/null | grep -q ': not converted\|: Overflow\|: Cannot\|: Not a valid'; then
  [ "$status" = "1 " ] || { echo "files were not converted, yet the exit statuses are: ${status:-0}"; result=1; }
else
  [ -z "$status" ] || { echo "exit statuses $status"; result=1; }
fi
echo "--- standard error:"; cat "$work/err"
echo "--- standard output:"; cat "$work/out"
[ $result -eq 0 ] && echo "README's first section converts the folder"
exit $result
