#!/usr/bin/env bash
# Builds everything and runs every test: the normal build, the same tests under
# AddressSanitizer + UndefinedBehaviorSanitizer, and a short run of each fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/deps.sh"
export LANG=C.UTF-8
jobs=${CELLBRG_JOBS:-$(nproc)}
# Every build states its settings: tests on, warnings as errors. ctest fails
# when it finds no tests, and lists the tests labelled testdata it skipped.
bash "$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=Release \
  -DCELLBRG_TESTS=ON -DCELLBRG_BENCH=ON -DCELLBRG_SANITIZE=OFF -DCELLBRG_WERROR=ON
(cd "$top/build" && ctest --output-on-failure --no-tests=error -j "$jobs")
bash "$top/scripts/check-install.sh" "$top/build"
# clang-tidy over the project's sources where it is installed (.clang-tidy
# names the checks; every finding stops the test command).
if command -v run-clang-tidy >/dev/null 2>&1; then
  run-clang-tidy -p "$top/build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
    "$top/(formats|convert|platform|screen|panel|commands|shell|macro_editor|tests|bench|fuzz)/" \
    >"$top/build/clang-tidy.log" 2>&1 || { grep -E "(warning|error):" "$top/build/clang-tidy.log"; exit 1; }
fi
bash "$top/scripts/build.sh" "$top/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCELLBRG_TESTS=ON -DCELLBRG_BENCH=OFF -DCELLBRG_SANITIZE=ON -DCELLBRG_WERROR=ON
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure --no-tests=error -j "$jobs")
# KEYMIX's tests once more with an edit buffer of 400 bytes, so that the paths
# of a full buffer run on every change (the tests that need a larger buffer
# say so and skip).
small="$top/build-small-buffer"
cmake -S "$top" -B "$small" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCELLBRG_TESTS=ON -DCELLBRG_BENCH=OFF \
  -DCELLBRG_SANITIZE=OFF -DCELLBRG_WERROR=ON -DKEYMIX_BUFFER_SIZE=400 >/dev/null
cmake --build "$small" -j "$jobs" --target test_macro_editor keymix replay_macro_file replay_keymix_keys
(cd "$small/tests/macro_editor" && ./test_macro_editor --gtest_brief=1)
for stem in macro_file keymix_keys; do
  "$small/fuzz/replay_$stem" "$top/fuzz/corpus/$stem" "$top/fuzz/regressions/$stem"
done
bash "$top/scripts/build.sh" "$top/build-fuzz" -DCELLBRG_FUZZ=ON -DCELLBRG_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug
bash "$top/scripts/fuzz.sh" "$top/build-fuzz" "${FUZZ_SECONDS:-30}"
echo "all tests passed"
