#!/usr/bin/env bash
# Wall time of the power of every test at 100 000 sizes (1 to 100 000
# actually negative cases) and three alphas on the example study, with and
# without a PNG plot: the plot should cost at most half the run again. Given
# a second program (an older build), times both in the same run, so the
# figures before and after a change are measured side by side. Builds
# nothing.
#
#   bench/plot_process.sh build/bench/src/plan/deruvive-plan [OLD_DERUVIVE_PLAN] [runs]
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [PATH_TO_OLD_DERUVIVE_PLAN] [RUNS]" >&2
  exit 2
fi
binaries=("$(realpath "$1")")
if [[ $# -ge 2 && -x $2 ]]; then
  binaries+=("$(realpath "$2")")
  shift
fi
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/examples/STUDY1.DAT" STUDY1.DAT
commands=()
for binary in "${binaries[@]}"; do
  run="'$binary' power STUDY1.DAT --sizes 1:100000:1"
  commands+=("$run" "$run --plot power.png")
done
for command in "${commands[@]}"; do
  if ! eval "$command" >/dev/null 2>&1; then
    echo "failed: $command" >&2
    exit 1
  fi
done
hyperfine -N --warmup 1 --runs "$runs" --output=null "${commands[@]}"
