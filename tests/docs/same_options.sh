#!/usr/bin/env bash
# same_options.sh CELLBRG KEYMIX: the two programs take --help and --version
# by one rule (wherever they stand, the rest of the line not looked at) and
# print one version.
set -uo pipefail
cellbrg=$1; keymix=$2
status=0
# What a run gives: its exit status and which of its streams were written.
outcome() {
  local out err rc
  out=$("$@" 2>/dev/null); rc=$?
  err=$("$@" 2>&1 >/dev/null)
  echo "status $rc, stdout $([ -n "$out" ] && echo written || echo empty), stderr $([ -n "$err" ] && echo written || echo empty)"
}
for args in "--help" "--version" "--help extra" "--version extra" "extra --version" "--help --version" "--bogus --help"; do
  # shellcheck disable=SC2086
  c=$(outcome "$cellbrg" $args); k=$(outcome "$keymix" $args)
  if [ "$c" != "$k" ]; then
    echo "with $args: cellbrg gives $c, keymix gives $k"; status=1
  fi
done
# A text that cannot be written (a full disk) is an error, said on standard error.
if [ -w /dev/full ]; then
  for program in "$cellbrg" "$keymix"; do
    for option in --help --version; do
      err=$("$program" "$option" 2>&1 >/dev/full); rc=$?
      if [ $rc -ne 1 ] || [ -z "$err" ]; then
        echo "$(basename "$program") $option onto a full disk: status $rc, stderr \"$err\""; status=1
      fi
    done
  done
fi
cv=$("$cellbrg" --version); kv=$("$keymix" --version)
if [ "${cv#cellbrg }" != "${kv#keymix }" ] || [ "$cv" = "${cv#cellbrg }" ] || [ "$kv" = "${kv#keymix }" ]; then
  echo "versions differ: \"$cv\" and \"$kv\""; status=1
fi
[ $status -eq 0 ] && echo "cellbrg and keymix take --help and --version alike and print one version ($cv)"
exit $status
