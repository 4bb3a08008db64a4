#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds one build tree.
# The options given are applied on every run, so a tree configured earlier
# with other settings (tests off, another build type) is set right again.
set -euo pipefail
dir=$1; shift
# Configuring is quiet but for the line that says whether the test data was
# found (and everything when it fails).
if ! configure=$(cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@"); then
  echo "$configure"; exit 1
fi
grep -E '^-- Test data:' <<<"$configure" || true
cmake --build "$dir" -j "${CELLBRG_JOBS:-$(nproc)}"
