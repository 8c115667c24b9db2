#!/usr/bin/env bash
# Wall time of whole `size --assurance 1000` runs on two threads, each
# method, from the 5-by-5 example pilot (examples/pilot.csv) with the default
# tests (the bivariate, area and six TPF tests), alphas (.01, .05, .10) and
# target (.8): a thousand models drawn from the pilot's fit, each searched for
# its 24 sizes. The goal is under 5 s. Builds nothing.
#
#   bench/assurance_process.sh PATH_TO_DERUVIVE_PLAN [RUNS]
#
# Checks first that one and two threads print the same bytes.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-10}
pilot=$(realpath "$(dirname "$0")/../examples/pilot.csv")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
commands=()
for method in approx exact; do
  run="$binary size --pilot $pilot --assurance 1000 --method $method --format csv"
  $run --threads 1 >one.csv 2>/dev/null
  $run --threads 2 >two.csv 2>/dev/null
  if ! cmp -s one.csv two.csv; then
    echo "--method $method: one and two threads print other bytes" >&2
    exit 1
  fi
  commands+=("$run --threads 2")
done
hyperfine -N --warmup 1 --runs "$runs" --export-json timings.json "${commands[@]}" >/dev/null
python3 - <<'PY'
import json
for method, r in zip(["approx", "exact"], json.load(open("timings.json"))["results"]):
    print(f"size --assurance 1000 --threads 2 --method {method}: wall median "
          f"{r['median']:.3f} s, cpu mean {r['user'] + r['system']:.3f} s")
PY
