#!/bin/sh
# Writes the man page of a command with subcommands from its --help texts:
# the command's own and every subcommand's that its help lists, so that the
# page says what the program says, option for option.
#
#   man/help_to_man.sh PROGRAM NAME VERSION DATE TAIL OUTPUT
#
# PROGRAM is run as `PROGRAM --help` and `PROGRAM SUBCOMMAND --help`; NAME is
# the page's name (deruvive-plan); VERSION and DATE go into its title line;
# TAIL is a file of roff appended as it is (SEE ALSO and the like); the page
# is written to OUTPUT whole or not at all.
#
# The help texts are those of CLI11: a description line, "Usage: ...",
# sections "Positionals:", "Options:" and "Subcommands:" of entries
# ("  NAME TYPE   description", the description on the next line, indented,
# after a long NAME), then paragraphs separated by empty lines, in which
# lines indented by two or more blanks are examples. Each paragraph of a
# subcommand's help that the command's own help holds as well is written
# once, in the command's part of the page.
set -eu

if [ "$#" -ne 6 ]; then
  echo "usage: $0 PROGRAM NAME VERSION DATE TAIL OUTPUT" >&2
  exit 2
fi
program=$1 name=$2 version=$3 date=$4 tail=$5 output=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$program" --help >"$work/help"
subcommands=$(awk '/^Subcommands:$/ { on = 1; next } on && /^$/ { exit }
                   on && /^  [^ ]/ { print $1 }' "$work/help")
{
  echo "@@COMMAND@@"
  cat "$work/help"
  for sub in $subcommands; do
    echo "@@SUBCOMMAND@@ $sub"
    "$program" "$sub" --help
  done
} >"$work/all"

awk -v name="$name" -v version="$version" -v date="$date" -f "$(dirname "$0")/help_to_man.awk" \
  "$work/all" >"$work/page"
cat "$tail" >>"$work/page"
mv "$work/page" "$output.tmp"
mv "$output.tmp" "$output"
