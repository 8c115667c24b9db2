#!/usr/bin/env bash
# Wall time of whole planning processes on a 10-by-10 study: the power of
# every test at 100 sizes (5 to 500) and three alphas, and the size search for
# every test at three alphas, each method; then a large grid (10000 sizes,
# 240000 rows) written as CSV and as JSON, with the peak memory of each, for
# the JSON's cost beside the CSV's. Builds nothing.
#
#   bench/plan_process.sh build/bench/src/plan/deruvive-plan [runs]
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/bench/studies/STUDY10.DAT" STUDY10.DAT
commands=()
for method in approx exact; do
  commands+=("'$binary' power STUDY10.DAT --sizes 5:500:5 --method $method")
  commands+=("'$binary' size STUDY10.DAT --method $method")
done
for command in "${commands[@]}"; do
  if ! eval "$command" >/dev/null; then
    echo "failed: $command" >&2
    exit 1
  fi
done
hyperfine -N --warmup 5 --runs "$runs" "${commands[@]}"

large=()
for format in csv json; do
  large+=("'$binary' power STUDY10.DAT --sizes 1:10000:1 --format $format")
done
hyperfine -N --warmup 1 --runs $(((runs + 9) / 10)) --output=null "${large[@]}"
for command in "${large[@]}"; do
  /usr/bin/time -f "peak memory %M KB: $command" bash -c "$command >/dev/null 2>&1"
done
