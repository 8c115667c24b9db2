#!/usr/bin/env bash
# The committed-digest check must fail, naming the set and keeping its
# session, when one set's session differs from its digest, and must not pass
# a digest file that names other sets than the corpus holds.
#
#   tests/tools/report_digest_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
check=$1/tools/report_digest.sh
committed=$1/tools/report_digests.sha256
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect_failure NAME PATTERN: the check against $work/NAME exits 1 and its
# first line of standard error matches PATTERN.
expect_failure() {
  local status=0
  "$check" --digests "$work/$1" --keep "$work/kept" "$build" >/dev/null 2>"$work/$1.err" ||
    status=$?
  if [[ $status -ne 1 ]] || ! head -1 "$work/$1.err" | grep -q -- "$2"; then
    echo "FAIL: $1: expected status 1 and a first line matching '$2', got status $status:"
    cat "$work/$1.err"
    failures=$((failures + 1))
  fi
}

# Two sets' digests changed: the check stops at the first, S007.
zeros=$(printf '%064d' 0)
sed -E "/  S(007|200)\\.DAT\$/ s/^[0-9a-f]{64}/$zeros/" "$committed" >"$work/changed"
expect_failure changed '^FAIL: S007.DAT: '
mkdir "$work/corpus"
"$build/tools/make_corpus" "$work/corpus"
if [[ $(tail -1 "$work/kept/S007.DAT.session") != "exit status 0" ]] ||
  ! cmp -s "$work/kept/S007.DAT" "$work/corpus/S007.DAT"; then
  echo "FAIL: changed: the session and the parameter set of S007.DAT are not kept"
  failures=$((failures + 1))
fi

# A set the corpus holds is missing from the file.
grep -v '  S123\.DAT$' "$committed" >"$work/missing"
expect_failure missing 'S123.DAT'

# An empty file compares nothing and must not pass.
: >"$work/empty"
expect_failure empty 'names no sets'

exit "$failures"
