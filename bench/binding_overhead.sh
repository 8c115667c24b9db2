#!/usr/bin/env bash
# What the Python binding adds to the C++ call: bench/api_bench's RunPlan
# power (10-by-10 study, twelve sizes) beside bench/python_bench.py's
# deruvive.power of the same request, absolute and as a ratio; and the
# simulation's time on 1 and 4 threads through each, with the command's.
# (Wall times: the real time of Google Benchmark, the best of timeit.)
#
#   bench/binding_overhead.sh build/bench
set -euo pipefail

if [[ $# -lt 1 || ! -x $1/bench/api_bench ]]; then
  echo "usage: $0 BUILD_DIR (with bench/api_bench and python/deruvive built)" >&2
  exit 2
fi
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
python=${PYTHON:-/usr/bin/python3}

# The fastest of nine repetitions of each, as timeit's best of seven: on a
# busy machine the least disturbed run is the truest figure of either.
cpp=$("$build/bench/api_bench" --benchmark_repetitions=9 --benchmark_format=csv 2>/dev/null |
  awk -F, 'NR > 1 && $1 !~ /_(mean|median|stddev|cv)"?$/ {
    gsub(/"/, "", $1); if (!($1 in best) || $3 < best[$1]) best[$1] = $3 }
    END { for (n in best) print n, best[n] }' | sort)
echo "$cpp"
py=$(PYTHONPATH="$build/python" "$python" "$here/python_bench.py")
echo "$py"
run_plan=$(awk '$1 == "BM_RunPlanPower" {print $2}' <<<"$cpp")
typed=$(awk '$1 == "BM_TypedPower" {print $2}' <<<"$cpp")
power=$(awk '$1 == "python_power_us" {print $2}' <<<"$py")
twelve_cpp=$(awk '$1 == "BM_RunPlanPowerTwelveRows" {print $2}' <<<"$cpp")
twelve_py=$(awk '$1 == "python_power_twelve_rows_us" {print $2}' <<<"$py")
awk -v c="$run_plan" -v t="$typed" -v p="$power" 'BEGIN {
  printf "288 rows: binding adds %.1f us to RunPlan (%.1f us vs %.1f us, ratio %.3f); typed Power %.1f us\n",
         p - c, p, c, p / c, t }'
awk -v c="$twelve_cpp" -v p="$twelve_py" 'BEGIN {
  printf "12 rows: binding adds %.1f us to RunPlan (%.1f us vs %.1f us, ratio %.3f)\n", p - c, p, c, p / c }'
plan="$build/src/plan/deruvive-plan"
if [[ -x $plan ]]; then
  fpfs=0.05,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8
  for threads in 1 4; do
    start=$(date +%s.%N)
    "$plan" simulate --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 --fpf-x $fpfs --fpf-y $fpfs \
      --sizes 100 --replicates 400 --tests area --threads $threads --format csv >/dev/null
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" -v t="$threads" 'BEGIN {printf "command_simulate_%d_threads_ms %.1f\n", t, (e - s) * 1000}'
  done
fi
