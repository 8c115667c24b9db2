#!/usr/bin/env bash
# Wall time of the whole program, start to quit, for one run read back from a
# saved input data file (KX = KY = 10) with its report. Builds nothing.
#
#   bench/whole_process.sh build/bench/src/run/deruvive [runs]
#
# Uses hyperfine when it is installed (unless NO_HYPERFINE=1), otherwise a
# loop over date +%s%N, which also counts the fork and exec from bash; either
# way the median is printed.
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-200}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The file exactly as the program saves it for these parameters.
cat >RUN10.DAT <<'DATA'
   1.50000    .80000
   1.20000   1.10000
    .30000    .50000
   1.00000
  10
 .05000   .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000
  10
 .05000   .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000
DATA
printf 'Y\nRUN10.DAT\nQ\n' >session.txt

# One run first, so that a failing program is not timed.
if ! "$binary" <session.txt >report.txt || ! grep -q 'TPF TEST STATISTIC WITH FPF= .25' report.txt; then
  echo "the program did not produce the report" >&2
  exit 1
fi

if [[ ${NO_HYPERFINE:-0} != 1 ]] && command -v hyperfine >/dev/null; then
  # This hyperfine has no --input, so the redirection goes through the shell,
  # whose own start-up time hyperfine measures and subtracts.
  hyperfine --warmup 20 --runs "$runs" --export-json timings.json \
    "'$binary' <session.txt >/dev/null"
  python3 - <<'PY' 2>/dev/null || true
import json
r = json.load(open("timings.json"))["results"][0]
print(f"median {r['median'] * 1e3:.3f} ms over {len(r['times'])} runs")
PY
else
  times=()
  for ((i = 0; i < runs; ++i)); do
    start=$(date +%s%N)
    "$binary" <session.txt >/dev/null
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
  awk -v ns="$median" -v n="$runs" 'BEGIN { printf "median %.3f ms over %d runs\n", ns / 1e6, n }'
fi
