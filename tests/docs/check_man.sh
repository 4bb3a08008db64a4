#!/usr/bin/env bash
# check_man.sh PAGE PROGRAM: the manual page formats without a warning
# (groff -man -ww, else man -l), names every option that PROGRAM --help
# lists, and names in its header the version PROGRAM --version prints.
# Exits 77 (skipped) when neither groff nor man is installed.
set -uo pipefail
page=$1; program=$2
if command -v groff >/dev/null 2>&1; then
  warnings=$(groff -man -ww -z "$page" 2>&1)
elif command -v man >/dev/null 2>&1; then
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
else
  echo "neither groff nor man is installed: not checked"
  exit 77
fi
if [ -n "$warnings" ]; then
  echo "$page: formatting warnings:"; echo "$warnings"; exit 1
fi
# The page's header names the version the program prints.
header_version=$(sed -n '1s/^\.TH [^ ]* [^ ]* "[^"]*" "\([^"]*\)".*/\1/p' "$page")
program_version=$("$program" --version 2>&1)
status=0
if [ "$header_version" != "$program_version" ]; then
  echo "$page says \"$header_version\", $(basename "$program") --version says \"$program_version\""; status=1
fi
# The page's source with the escaped hyphens as typed.
text=$(sed 's/\\-/-/g' "$page")
for option in $("$program" --help 2>&1 | grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//' | sort -u); do
  if ! grep -qF -- "$option" <<<"$text"; then
    echo "$page does not describe $option, which $program --help lists"; status=1
  fi
done
[ $status -eq 0 ] && echo "$page: formats cleanly and names every option of $(basename "$program") --help"
exit $status
