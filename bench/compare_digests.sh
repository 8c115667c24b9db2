#!/usr/bin/env bash
# Checks that a change meant to be only faster leaves every bit of the
# evaluation, and of the double-precision model, as it was: builds bench/evaluation_digest.cpp against the
# libraries of two builds (each a built CMake build directory, of this tree or
# of another checkout, e.g. the main branch before the change), runs both over
# the same drawn parameter sets and compares their lines. Exits non-zero, with
# the first differing sets, when any set evaluates differently.
#
#   bench/compare_digests.sh BEFORE_BUILD AFTER_BUILD [SETS]
#
# Each build is compiled with the compiler it was configured with, so a GCC
# build against a clang build checks the two compilers against each other.
set -euo pipefail
if [[ $# -lt 2 ]]; then
  echo "usage: $0 BEFORE_BUILD AFTER_BUILD [SETS]" >&2
  exit 2
fi
tool_source=$(realpath "$(dirname "$0")/evaluation_digest.cpp")
sets=${3:-20000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cache_value() { sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"; }

# digest BUILD NAME: the digest lines of BUILD in $work/NAME.txt.
digest() {
  local build source compiler libraries=()
  build=$(realpath "$1")
  source=$(cache_value "$build" CMAKE_HOME_DIRECTORY)
  compiler=$(cache_value "$build" CMAKE_CXX_COMPILER)
  for library in evaluation report console information power tables numeric records exact vocabulary; do
    if [[ -f $build/src/$library/lib$library.a ]]; then libraries+=("$build/src/$library/lib$library.a"); fi
  done
  "$compiler" -std=c++20 -O2 -ffp-contract=off -DBOOST_MATH_PROMOTE_DOUBLE_POLICY=false \
    -I "$source/src" -I "$source/include" "$tool_source" "${libraries[@]}" -o "$work/$2"
  "$work/$2" "$sets" >"$work/$2.txt"
}

digest "$1" before
digest "$2" after
if ! cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "FAIL: the evaluations differ:" >&2
  diff "$work/before.txt" "$work/after.txt" | head -20 >&2 || true
  exit 1
fi
echo "same bits: $(grep -c digest "$work/after.txt") sets ($(awk '$8 == 3' "$work/after.txt" |
  wc -l) with a loss of significance, $(awk '$8 == 4' "$work/after.txt" | wc -l) with no inverse)"
