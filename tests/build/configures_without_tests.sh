#!/usr/bin/env bash
# `make run` builds without the test framework: the project configures with BUILD_TESTING=OFF
# while GoogleTest cannot be found at all, and then defines no test.
# Usage: configures_without_tests.sh SOURCE_DIR
set -u
source_dir=${1:?usage: configures_without_tests.sh SOURCE_DIR}
build_dir=$(mktemp -d)
trap 'rm -rf "$build_dir"' EXIT
if ! cmake -S "$source_dir" -B "$build_dir" -DBUILD_TESTING=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$build_dir/configure.log" 2>&1; then
  cat "$build_dir/configure.log"
  echo "the project does not configure without GoogleTest"
  exit 1
fi
if grep -q "add_test" "$build_dir/CTestTestfile.cmake" 2>/dev/null; then
  echo "tests defined although BUILD_TESTING is OFF"
  exit 1
fi
grep -q "velmorandet" "$build_dir/Makefile" || { echo "no browser target"; exit 1; }
