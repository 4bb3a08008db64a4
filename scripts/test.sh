#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
export LANG=C.UTF-8
bash "$top/scripts/build.sh" "$top/build"
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)")
bash "$top/scripts/build.sh" "$top/build-asan" -DCELLBRG_SANITIZE=ON -DCELLBRG_BENCH=OFF
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$(nproc)")
bash "$top/scripts/build.sh" "$top/build-fuzz" -DCELLBRG_FUZZ=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
bash "$top/scripts/fuzz.sh" "$top/build-fuzz" "${FUZZ_SECONDS:-30}"
echo "all tests passed"
