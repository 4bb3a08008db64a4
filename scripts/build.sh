#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds one build tree.
# The options given are applied on every run, so a tree configured earlier
# with other settings (tests off, another build type) is set right again.
set -euo pipefail
dir=$1; shift
cmake -S "$(dirname "$0")/.." -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "${CELLBRG_JOBS:-$(nproc)}"
