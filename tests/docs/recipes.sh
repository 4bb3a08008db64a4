#!/usr/bin/env bash
# recipes.sh README PAGE BINDIR TESTDATA: every command recipe of README's
# sections on converting and listing and of the manual page's EXAMPLES runs,
# block by block, on a fresh copy of the real worksheets (lower-case names, a
# name with a space, a folder ARCHIVE with a folder inside it). A recipe fails
# when it is a usage error or names a file that is not there (a glob that
# matched nothing), and a recipe that converts a folder must give every file
# of the kinds it converts an output, or name it on standard error.
# Exits 77 (skipped) when the test data is absent.
set -uo pipefail
readme=$1; page=$2; bindir=$(cd "$3" && pwd); data=$4/lotus
[ -d "$data" ] || { echo "no shared test data in $data: not run"; exit 77; }
top=$(cd "$(dirname "$readme")" && pwd)
scratch=$(mktemp -d); trap 'chmod -R u+rwX "$scratch"; rm -rf "$scratch"' EXIT

# The fixture each block starts from.
fixture=$scratch/fixture
mkdir -p "$fixture/ARCHIVE/old disk"
cp "$data"/*.wk1 "$data"/*.wks "$fixture/"
cp "$data"/*.wk1 "$data"/*.wks "$fixture/ARCHIVE/"
cp "$data/opf-pf.wk1" "$fixture/PLAN.WK1"
cp "$data/opf-pf.wk1" "$fixture/MY PLAN.WK1"
cp "$data/pylotus-example.wk1" "$fixture/budget.wk1"
cp "$data/sheetjs-crlfq9.wks" "$fixture/ARCHIVE/old disk/Old Plan.WKS"
cp "$top"/examples/*.MRL "$fixture/"
cp "$top/examples/BUDGET.MRL" "$fixture/ARCHIVE/old disk/budget 2.mrl"
(cd "$fixture" && PATH="$bindir:$PATH" cellbrg -q PLAN.WK1 >/dev/null 2>&1; rm -f WKS2MRL.ERR)

# Blocks, one command a line, separated by lines "--".
readme_blocks() {
  awk '/^## / {keep = ($0 ~ /^## Using cellbrg: (converting|listing)/ || $0 ~ /^## Converting a whole archive/)}
       keep && /^    [^ ]/ {print substr($0, 5); inblock = 1; next}
       inblock {print "--"; inblock = 0}' "$readme"
}
page_blocks() {
  awk '/^\.SH / {keep = ($0 == ".SH EXAMPLES")}
       keep && /^\.nf/ {inblock = 1; next}
       keep && /^\.fi/ {print "--"; inblock = 0; next}
       inblock {print}' "$page" | sed 's/\\-/-/g; s/\\e/\\/g'
}

has_parallel=0; command -v parallel >/dev/null 2>&1 && has_parallel=1
result=0; ran=0; block=(); origin=""
run_block() {
  [ ${#block[@]} -gt 0 ] || return
  local work=$scratch/run; rm -rf "$work"; cp -a "$fixture" "$work"
  local line cmd status before after
  for line in "${block[@]}"; do
    cmd=$(sed -E 's/[[:space:]]+#[^'"'"'"]*$//' <<<"$line")
    case $cmd in
      cellbrg|"cellbrg -m"|"") continue ;;  # the file shell
    esac
    if [[ $cmd == *parallel* ]]; then
      if [ $has_parallel -eq 0 ]; then echo "not run (GNU parallel is not installed): $cmd"; continue; fi
      cmd=${cmd//-S host1,host2/-S :}
    fi
    ran=$((ran + 1))
    before=$(cd "$work" && find . -type f -printf '%i %p\n' | sort)
    (cd "$work" && PATH="$bindir:$PATH" timeout 120 bash -c "$cmd" </dev/null >"$scratch/out" 2>"$scratch/err")
    status=$?
    after=$(cd "$work" && find . -type f -printf '%i %p\n' | sort)
    if [ $status -eq 2 ] || [ $status -ge 124 ] || grep -q 'usage:\|command not found' "$scratch/err"; then
      echo "$origin: '$cmd' failed with status $status:"; cat "$scratch/err"; result=1; continue
    fi
    if grep -q 'Cannot open\|No such file' "$scratch/err"; then
      echo "$origin: '$cmd' names a file that is not there:"; cat "$scratch/err"; result=1; continue
    fi
    # A recipe over a folder: each file of the kinds it wrote has its output
    # (a new file of its stem) or is named on standard error.
    [[ " $cmd " == *" . "* || $cmd == *ARCHIVE* ]] || continue
    # The files it wrote: new ones and replaced ones.
    local made; made=$(comm -13 <(echo "$before") <(echo "$after") | sed 's/^[0-9]* //')
    local kinds=""
    grep -qi '\.MRL$' <<<"$made" && kinds+=" lotus"
    grep -qi '\.WKS$' <<<"$made" && kinds+=" mrl"
    grep -qi '\.\(xlsx\|csv\)$' <<<"$made" && kinds+=" lotus mrl"
    grep -q 'xlsx\|csv' <<<"$cmd" && kinds+=" lotus mrl"  # named on stderr when not written
    local scope=.; [[ $cmd == *ARCHIVE* ]] && scope=./ARCHIVE
    local f stem pattern
    while IFS= read -r f; do
      case ${f,,} in
        *.wk1|*.wks) [[ $kinds == *lotus* ]] || continue ;;
        *.mrl) [[ $kinds == *mrl* ]] || continue ;;
        *) continue ;;
      esac
      grep -qxF "$f" <<<"$made" && continue  # an output of this recipe
      stem=$(basename "$f"); stem=${stem%.*}
      if grep -qF "/$stem." <<<"$made" || grep -qF "$(basename "$f"): " "$scratch/err"; then continue; fi
      echo "$origin: '$cmd' neither converted $f nor named it"; result=1
    done < <(cd "$work" && find "$scope" -type f | sort)
  done
  block=()
}
collect() {
  origin=$1
  while IFS= read -r line; do
    if [ "$line" = "--" ]; then run_block; else block+=("$line"); fi
  done
  run_block
}
collect README < <(readme_blocks)
collect "man page" < <(page_blocks)
[ $ran -gt 0 ] || { echo "no recipe found"; exit 1; }
[ $result -eq 0 ] && echo "$ran recipe commands ran as documented"
exit $result
