#!/usr/bin/env bash
# Wall time of the whole default simulation of a 5-by-5 study (1000 studies
# at each of the report's twelve sizes, every test, three alphas) on two
# threads, from start to exit, by hyperfine. Given further binaries (another
# build, an older tree), it times them all in turns instead, one run of each
# per round, so that a change in the machine's load falls on all alike, and
# prints the median wall and processor time of each and its ratio to the
# first binary's. Builds nothing.
#
#   bench/simulate_process.sh build/bench/src/plan/deruvive-plan [runs] [threads] [BINARY...]
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS] [THREADS] [OTHER_DERUVIVE_PLAN...]" >&2
  exit 2
fi
binaries=("$(realpath "$1")")
runs=${2:-5}
threads=${3:-2}
for other in "${@:4}"; do
  if [[ ! -x $other ]]; then
    echo "$0: $other is not an executable" >&2
    exit 2
  fi
  binaries+=("$(realpath "$other")")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/bench/studies/STUDY5.DAT" STUDY5.DAT
commands=()
for binary in "${binaries[@]}"; do
  command="'$binary' simulate STUDY5.DAT --threads $threads"
  if ! eval "$command" >/dev/null; then
    echo "failed: $command" >&2
    exit 1
  fi
  commands+=("$command")
done
if [[ ${#commands[@]} -eq 1 ]]; then
  hyperfine -N --warmup 1 --runs "$runs" "${commands[@]}"
  exit 0
fi
# Each run's wall time and its processor time (user + system, which a
# process waiting for a core does not accrue), in seconds.
TIMEFORMAT='%R %U %S'
for ((round = 0; round < runs; ++round)); do
  for i in "${!commands[@]}"; do
    { time eval "${commands[$i]}" >/dev/null; } 2>&1 | awk -v i="$i" '{ print i, $1, $2 + $3 }' >>times
  done
done
# The median of column `column` of binary i's runs.
median() { awk -v i="$1" -v c="$2" '$1 == i { print $c }' times | sort -g | awk '{ t[NR] = $1 }
  END { print (NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2) }'; }
wall0=$(median 0 2)
cpu0=$(median 0 3)
echo "medians of $runs runs each, in turns; the ratios are the first binary's time over this one's"
for i in "${!commands[@]}"; do
  awk -v w="$(median "$i" 2)" -v c="$(median "$i" 3)" -v w0="$wall0" -v c0="$cpu0" \
    -v command="${commands[$i]}" 'BEGIN {
      printf "wall %7.1f ms (%5.3f)   processor %7.1f ms (%5.3f)   %s\n",
             w * 1e3, w0 / w, c * 1e3, c0 / c, command }'
done
