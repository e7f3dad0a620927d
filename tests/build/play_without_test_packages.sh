#!/usr/bin/env bash
# The game builds and starts the way scripts/play builds it on a machine that has
# only what scripts/setup installs: GoogleTest and Google Benchmark are hidden
# from CMake. And a build that asks for the tests without GoogleTest stops at
# its configure step, naming the package to install.
# Usage: play_without_test_packages.sh SOURCE_DIR WORK_DIR
# WORK_DIR is kept between runs, so that a second run only checks.
set -euo pipefail
src=$1 work=$2
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
mkdir -p "$work"

fail() { echo "FAIL: $*" >&2; exit 1; }

# The game, built by scripts/play itself in a folder of its own.
KILN_BUILD_DIR="$work/play" KILN_CMAKE_ARGS="${hide[*]}" "$src/scripts/play" --build-only \
  || fail "scripts/play could not build the game without GoogleTest and Google Benchmark"
grep -q '^KILN_TESTS:BOOL=OFF$' "$work/play/CMakeCache.txt" || fail "scripts/play configured the tests"
! grep -q 'kiln_tests\|kiln_bench' "$work/play/build.ninja" || fail "the game's build has test or benchmark targets"
out=$("$work/play/kiln" --headless --seconds 1 2>&1) || fail "the game built by scripts/play does not run: $out"

# The tests asked for without GoogleTest: one clear message.
rm -rf "$work/tests"
if err=$(cmake -S "$src" -B "$work/tests" -G Ninja -DKILN_TESTS=ON "${hide[@]}" 2>&1 >/dev/null); then
  fail "the tests were configured without GoogleTest"
fi
[[ $err == *"install libgtest-dev"* ]] || fail "the configure error does not name libgtest-dev: $err"
echo "the game builds and runs without the test packages; without GoogleTest the tests name libgtest-dev"
