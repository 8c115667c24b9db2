#!/usr/bin/env bash
# Wall time of whole `size` runs for one target power (.8) and for five (.5
# to .9), each method, on a 10-by-10 study with the default tests (the
# bivariate, area and six TPF tests) and alphas (.01, .05, .10): the cost of
# the extra targets, whose searches share their powers. Builds nothing.
#
#   bench/size_targets.sh PATH_TO_DERUVIVE_PLAN [RUNS] [OTHER_DERUVIVE_PLAN...]
#
# Every program named (say, this tree's build and an older one) is timed in
# the same hyperfine run, after a check that each prints the same bytes, and
# each five-target median (and mean processor time, user and system) is
# printed with its ratio to the same program's one-target figure.
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS] [OTHER_DERUVIVE_PLAN...]" >&2
  exit 2
fi
binaries=("$(realpath "$1")")
runs=${2:-100}
for other in "${@:3}"; do binaries+=("$(realpath "$other")"); done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/bench/studies/STUDY10.DAT" STUDY10.DAT
commands=()
for binary in "${binaries[@]}"; do
  for method in approx exact; do
    for targets in 0.8 0.5,0.6,0.7,0.8,0.9; do
      command="$binary size STUDY10.DAT --method $method --power $targets"
      if ! $command >out.txt 2>&1; then
        echo "failed: $command" >&2
        exit 1
      fi
      if [[ -e "first-$method-$targets.txt" ]]; then
        if ! cmp -s out.txt "first-$method-$targets.txt"; then
          echo "$binary prints other bytes for --method $method --power $targets" >&2
          exit 1
        fi
      else
        mv out.txt "first-$method-$targets.txt"
      fi
      commands+=("$command")
    done
  done
done
hyperfine -N --warmup 5 --runs "$runs" --export-json timings.json "${commands[@]}" >/dev/null
labels=()
for binary in "${binaries[@]}"; do labels+=("$binary --method approx" "$binary --method exact"); done
python3 - "${labels[@]}" <<'PY'
import json, sys
results = json.load(open("timings.json"))["results"]
def cpu(r):
    return r["user"] + r["system"]
for label, one, five in zip(sys.argv[1:], results[0::2], results[1::2]):
    print(f"wall median one target {one['median'] * 1e3:.3f} ms, five {five['median'] * 1e3:.3f} ms "
          f"({five['median'] / one['median']:4.2f} x); cpu mean {cpu(one) * 1e3:.3f} ms, "
          f"{cpu(five) * 1e3:.3f} ms ({cpu(five) / cpu(one):4.2f} x)  {label}")
PY
