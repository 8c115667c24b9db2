# shellcheck shell=bash
# Sourced by tools/compare_builds.sh and tools/report_digest.sh, so that both
# look at the same bytes of a session.
#
# dialog_session PROGRAM FILE: runs the dialog program PROGRAM in the current
# folder on the saved input data file FILE (read it, then quit), and prints
# what it printed on either stream, the DATE and TIME lines of the report
# masked (the DATE line opens a page, after its form feed), then a last line
# with its exit status.
dialog_session() {
  local program=$1 file=$2 raw status=0
  raw=$(mktemp)
  printf 'y\n%s\nQ\n' "$file" | "$program" >"$raw" 2>&1 || status=$?
  sed -E 's/^(\f? *DATE - ).*$/\1(date)/; s/^( *TIME - ).*$/\1(time)/' "$raw"
  rm -f "$raw"
  echo "exit status $status"
}
