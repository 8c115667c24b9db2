#!/usr/bin/env bash
# Installs the R package of r/ into a temporary library and runs
# bench/r_binding.R there: the time deruvive_power adds to the library's
# call for a 10-by-10 power at twelve sizes.   bench/r_binding.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
work="$(mktemp -d)"
trap 'rm -rf "$work"; r/cleanup' EXIT
mkdir "$work/library"
MAKEFLAGS="-j$(nproc)" R CMD INSTALL --library="$work/library" r >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }
R_LIBS="$work/library" Rscript bench/r_binding.R "${1:-2}"
