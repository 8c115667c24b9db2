#!/usr/bin/env bash
# Wall time of whole `detectable` processes on a 5-by-5 study: the area test
# at 10 sizes (50 to 500) x 3 alphas x both methods (goal: under 50 ms), and
# all eight tests likewise (goal: under 200 ms). Builds nothing.
#
#   bench/detectable_process.sh build/bench/src/plan/deruvive-plan [runs]
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat >STUDY5.DAT <<'DATA'
   1.50000    .80000
   1.20000   1.10000
    .30000    .50000
   1.00000
   5
 .10000   .30000   .50000   .70000
   5
 .10000   .30000   .50000   .70000
DATA
commands=(
  "'$binary' detectable STUDY5.DAT --tests area --sizes 50:500:50 --method both"
  "'$binary' detectable STUDY5.DAT --sizes 50:500:50 --method both"
)
for command in "${commands[@]}"; do
  if ! eval "$command" >/dev/null; then
    echo "failed: $command" >&2
    exit 1
  fi
done
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 3 --runs "$runs" "${commands[@]}"
else
  for command in "${commands[@]}"; do
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do eval "$command" >/dev/null; done
    end=$(date +%s%N)
    echo "$command: $(((end - start) / runs / 1000000)) ms a run (mean of $runs)"
  done
fi
