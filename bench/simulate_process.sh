#!/usr/bin/env bash
# Wall time of the whole default simulation of a 5-by-5 study (1000 studies
# at each of the report's twelve sizes, every test, three alphas) on two
# threads, from start to exit. Builds nothing.
#
#   bench/simulate_process.sh build/bench/src/plan/deruvive-plan [runs] [threads]
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS] [THREADS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-5}
threads=${3:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat >STUDY5.DAT <<'DATA'
   1.50000    .80000
   1.20000   1.00000
    .40000    .50000
   1.00000
   5
 .05000   .20000   .40000   .70000
   5
 .05000   .20000   .40000   .70000
DATA
command="'$binary' simulate STUDY5.DAT --threads $threads"
if ! eval "$command" >/dev/null; then
  echo "failed: $command" >&2
  exit 1
fi
hyperfine -N --warmup 1 --runs "$runs" "$command"
