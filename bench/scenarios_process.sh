#!/usr/bin/env bash
# Wall time of whole size searches over the scenarios of --vary on a 5-by-5
# study: 1000 scenarios (10 areas of Y x 10 correlations x 10 prevalences),
# every test at alpha 0.05 and target 0.8, the approximate method, in text
# and in CSV; then the same 1000 scenarios of power at 10 sizes. Builds
# nothing.
#
#   bench/scenarios_process.sh build/bench/src/plan/deruvive-plan [runs]
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-10}
study="--auc-x 0.85 --auc-y 0.80 --r 0.4,0.4 --prevalence 0.3 --fpf-x 0.05,0.2,0.4,0.7"
study+=" --fpf-y 0.05,0.2,0.4,0.7"
vary="--vary auc-y=0.7:0.79:0.01 --vary r-negative=0.1:0.55:0.05 --vary prevalence=0.1:0.55:0.05"
commands=(
  "'$binary' size $study $vary --alpha 0.05"
  "'$binary' size $study $vary --alpha 0.05 --format csv"
  "'$binary' power $study $vary --alpha 0.05 --sizes 50:500:50 --format csv"
)
for command in "${commands[@]}"; do
  if ! eval "$command" >/dev/null 2>&1; then
    echo "failed: $command" >&2
    exit 1
  fi
done
hyperfine -N --warmup 1 --runs "$runs" --output=null "${commands[@]}"
