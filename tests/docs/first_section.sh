#!/usr/bin/env bash
# first_section.sh README BINDIR TESTDATA: the commands of README's first
# section, run as written on a copy of the real worksheets (with upper- and
# lower-case names and a name with a space), convert every one of them but
# those too big for an MRL file, which are named on standard error.
# Exits 77 (skipped) when the test data is absent.
set -uo pipefail
readme=$1; bindir=$2; data=$3/lotus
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
(cd "$work" && PATH="$bindir:$PATH" HOME="$work" bash -c "$commands") >"$work/out" 2>"$work/err"
status=$?
result=0
cd "$work/old-sheets"
for f in "${inputs[@]##*/}"; do
  case "$f" in *.[Ww][Kk]1 | *.[Ww][Kk][Ss]) want="${f%.*}.MRL" ;; *.[Mm][Rr][Ll]) want="${f%.*}.WKS" ;; *) continue ;; esac
  if [ -e "$want" ]; then continue; fi
  if grep -qF "cellbrg: $f: " "$work/err"; then continue; fi
  echo "$f was neither converted nor named on standard error"; result=1
done
[ -e "MY PLAN.MRL" ] || { echo "the name with a space was not converted"; result=1; }
if grep -q '^cellbrg: ' "$work/err"; then
  [ $status -eq 1 ] || { echo "files were not converted, yet the exit status is $status"; result=1; }
else
  [ $status -eq 0 ] || { echo "exit status $status"; cat "$work/err"; result=1; }
fi
[ -s WKS2MRL.ERR ] || { echo "no WKS2MRL.ERR in the folder"; result=1; }
echo "--- standard error:"; cat "$work/err"
[ $result -eq 0 ] && echo "README's first section converts the folder"
exit $result
