#!/usr/bin/env bash
# Pins the dialog program's report on every saved parameter set of the corpus
# that tools/make_corpus writes: tools/report_digests.sha256 holds one SHA-256
# per corpus file, of the session that reads the file and quits (the DATE and
# TIME lines masked, the exit status appended; the bytes that
# tools/compare_builds.sh compares). Checks a build against it and stops at the
# first set whose session differs, naming it and keeping the session; with
# --update, writes the file from the build instead, for a change that is meant
# to alter the report.
#
#   tools/report_digest.sh [--update] [--digests FILE] [--keep DIR] [BUILD_DIR]
#
# BUILD_DIR is a built CMake build directory of this tree (default
# build/release-tests); its src/run/deruvive and tools/make_corpus are run. FILE is
# the digest file (default tools/report_digests.sha256); DIR the folder that
# keeps the differing session and its parameter set (default
# BUILD_DIR/report-digest-differs). Exit status 0 when every session matches
# (or the file was written), 1 at the first that does not, 2 for a bad
# argument or a missing program.
set -euo pipefail
export LC_ALL=C  # the corpus in the order of its names, whatever the locale
tools=$(realpath "$(dirname "$0")")
# shellcheck source=tools/dialog_session.sh
source "$tools/dialog_session.sh"

usage="usage: $0 [--update] [--digests FILE] [--keep DIR] [BUILD_DIR]"
update=no
digests=$tools/report_digests.sha256
build=$tools/../build/release-tests
kept=
while [[ $# -gt 0 ]]; do
  case $1 in
    --update) update=yes ;;
    --digests)
      [[ $# -ge 2 ]] || { echo "$usage" >&2 && exit 2; }
      digests=$2
      shift
      ;;
    --keep)
      [[ $# -ge 2 ]] || { echo "$usage" >&2 && exit 2; }
      kept=$2
      shift
      ;;
    -*) echo "$usage" >&2 && exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
build=$(realpath "$build")
kept=$(realpath -m "${kept:-$build/report-digest-differs}")
dialog=$build/src/run/deruvive
make_corpus=$build/tools/make_corpus
for program in "$dialog" "$make_corpus"; do
  if [[ ! -x $program ]]; then
    echo "$0: no program $program: build $build first" >&2
    exit 2
  fi
done
if [[ $update == no && ! -f $digests ]]; then
  echo "$0: no digest file $digests" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_corpus" "$work"
cd "$work"
files=(*.DAT)

# session_digest FILE: the SHA-256 of the session on FILE, as a sha256sum line.
session_digest() { dialog_session "$dialog" "$1" | sha256sum | sed "s/ .*/  $1/"; }

if [[ $update == yes ]]; then
  {
    echo "# SHA-256 of the dialog program's session on each saved parameter set of"
    echo "# tools/make_corpus (DATE and TIME masked, exit status appended)."
    echo "# Checked by tools/report_digest.sh; refreshed by tools/report_digest.sh --update."
    for file in "${files[@]}"; do session_digest "$file"; done
  } >"$work/digests"
  cp "$work/digests" "$digests"
  echo "--- wrote the digests of ${#files[@]} sessions from $build to $digests"
  exit 0
fi

# Set by set in the corpus's order, the committed lines without the comments.
grep -v '^#' "$digests" >"$work/committed" || true
if [[ ! -s $work/committed ]]; then
  echo "FAIL: $digests names no sets; write it with tools/report_digest.sh --update" >&2
  exit 1
fi
names=$(sed -E 's/^[^ ]+  //' "$work/committed")
if [[ $names != "$(printf '%s\n' "${files[@]}")" ]]; then
  first=$(diff <(echo "$names") <(printf '%s\n' "${files[@]}") | grep -m1 '^[<>]' || true)
  case $first in
    '> '*) first="${first#> } is in the corpus but not there" ;;
    '< '*) first="${first#< } is there but not in the corpus" ;;
    *) first="the same sets in another order" ;;
  esac
  echo "FAIL: the corpus and $digests name different sets ($first):" \
    "tools/make_corpus changed? Refresh with tools/report_digest.sh --update" >&2
  exit 1
fi
line=0
while read -r expected; do
  file=${files[line]}
  line=$((line + 1))
  actual=$(session_digest "$file")
  if [[ $actual != "$expected" ]]; then
    mkdir -p "$kept"
    dialog_session "$dialog" "$file" >"$kept/$file.session"
    cp "$file" "$kept/$file"
    echo "FAIL: $file: the dialog program prints a report other than the one committed in" \
      "$digests (set $line of ${#files[@]})." >&2
    echo "The session is kept in $kept/$file.session, the parameter set in $kept/$file." >&2
    echo "If the report is meant to change, refresh the digests with" \
      "tools/report_digest.sh --update $build" >&2
    exit 1
  fi
done <"$work/committed"
echo "--- all ${#files[@]} sessions of $build print the committed reports"
