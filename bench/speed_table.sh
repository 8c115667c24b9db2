#!/usr/bin/env bash
# The speed table of the README in one run: every row measured with its
# anchor in the same run, so that a reader on another machine can scale the
# figures by an anchor timed there. Builds nothing.
#
#   bench/speed_table.sh BUILD_DIR [RUNS]
#
# BUILD_DIR is a build of the bench preset (cmake --workflow --preset bench,
# or cmake --preset bench && cmake --build build/bench): its deruvive-plan,
# deruvive, fit_bench and run_bench are timed. RUNS (default 10) is the
# number of timed runs of each long whole-process command (plot, json,
# simulate); the short ones (start-up, size) run in five rounds of 4 * RUNS.
#
# The rows and their anchors:
#   plot        power of 100 000 sizes with --plot, against the same run without it
#   json        power of 10 000 sizes as JSON, against the same run as CSV (time and peak memory)
#   start-up    --version and a one-size power, against a bare static C program printing
#               the --version line (the floor of any process: fork, exec, exit)
#   size        five target powers of one test and alpha, against one target (exact and approx)
#   fit         BM_FitCellCounts/10 (fit_bench), against the core's evaluation of a
#               10 x 10 run (BM_Evaluation/K:10 of run_bench), both in process
#   simulate    simulate STUDY5.DAT on 2 threads, whole process
# and, for every whole-process row, its ratio to the report run of the
# deruvive dialog program (a saved 10 x 10 input data file read back and its
# report written: whole_process.sh), the 1989 program's own work. The
# medians are hyperfine's (-N: no shell), of the short commands the median of
# the five rounds' medians; the peak memory is the median of
# the maximum resident set sizes of five runs. The machine (nproc, the
# processor's model) and the load average at the start and the end are
# printed with the table: on a busy machine every ratio stays truer than the
# absolute times.
set -euo pipefail

if [[ $# -lt 1 || ! -d $1 ]]; then
  echo "usage: $0 BUILD_DIR [RUNS]" >&2
  exit 2
fi
build=$(realpath "$1")
runs=${2:-10}
plan=$build/src/plan/deruvive-plan
dialog=$build/src/run/deruvive
fit_bench=$build/bench/fit_bench
run_bench=$build/bench/run_bench
for program in "$plan" "$dialog" "$fit_bench" "$run_bench"; do
  if [[ ! -x $program ]]; then
    echo "$0: $program is missing: build the bench preset first" >&2
    exit 2
  fi
done
for tool in hyperfine python3 "${CC:-cc}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is needed" >&2
    exit 2
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

cat >STUDY1.DAT <<'DATA'
   1.50000    .80000
   1.20000   1.10000
    .30000    .50000
   1.00000
   4
 .10000   .30000   .60000
   3
 .20000   .50000
DATA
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
cat >STUDY10.DAT <<'DATA'
   1.50000    .80000
   1.20000   1.10000
    .30000    .50000
   1.00000
  10
 .05000   .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000
  10
 .05000   .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000
DATA
cp STUDY10.DAT RUN10.DAT
printf 'Y\nRUN10.DAT\nQ\n' >session.txt

version=$("$plan" --version)
printf '#include <stdio.h>\nint main(void) { fputs("%s\\n", stdout); return 0; }\n' "$version" >bare.c
"${CC:-cc}" -O2 -static bare.c -o bare-static
# The dialog reads its session from standard input, which hyperfine -N
# cannot redirect: a static wrapper that does, with the report to /dev/null
# (its own exec is timed with the run: about one bare process).
cat >report.c <<EOF
#include <fcntl.h>
#include <unistd.h>
int main(void) {
  int in = open("$work/session.txt", O_RDONLY), out = open("/dev/null", O_WRONLY);
  dup2(in, 0);
  dup2(out, 1);
  execl("$dialog", "deruvive", (char*)0);
  return 127;
}
EOF
"${CC:-cc}" -O2 -static report.c -o report-run
if ! "$dialog" <session.txt | grep -q 'TPF TEST STATISTIC WITH FPF= .25'; then
  echo "$0: $dialog did not write the report" >&2
  exit 1
fi

# name|command: every command is run once first, so that a failing one is
# not timed.
rows=(
  "anchor: bare static process|$work/bare-static"
  "anchor: deruvive report run (10 x 10)|$work/report-run"
  "start-up: --version|$plan --version"
  "start-up: power, one size|$plan power STUDY1.DAT --sizes 100"
  "size: exact, 1 target|$plan size STUDY10.DAT --method exact --power 0.8"
  "size: exact, 5 targets|$plan size STUDY10.DAT --method exact --power 0.5,0.6,0.7,0.8,0.9"
  "size: approx, 1 target|$plan size STUDY10.DAT --method approx --power 0.8"
  "size: approx, 5 targets|$plan size STUDY10.DAT --method approx --power 0.5,0.6,0.7,0.8,0.9"
  "plot: power, 100 000 sizes|$plan power STUDY1.DAT --sizes 1:100000:1"
  "plot: the same with --plot|$plan power STUDY1.DAT --sizes 1:100000:1 --plot power.png"
  "json: power, 10 000 sizes, CSV|$plan power STUDY10.DAT --sizes 1:10000:1 --format csv"
  "json: the same as JSON|$plan power STUDY10.DAT --sizes 1:10000:1 --format json"
  "simulate: STUDY5.DAT, 2 threads|$plan simulate STUDY5.DAT --threads 2"
)
for row in "${rows[@]}"; do
  command=${row#*|}
  if ! $command >/dev/null 2>&1; then
    echo "$0: failed: $command" >&2
    exit 1
  fi
done

# Short commands in one hyperfine run, long ones in another.
short=() long=()
for row in "${rows[@]}"; do
  case $row in
    plot:* | json:* | simulate:*) long+=("${row#*|}") ;;
    *) short+=("${row#*|}") ;;
  esac
done
# The short commands in five rounds of RUNS * 4 runs each, every command in
# every round, so that a change of the machine's load falls on all of them
# alike; each figure is the median over the rounds. hyperfine's warnings of
# outliers (a busy machine) go to its log, shown only when it fails.
for round in 1 2 3 4 5; do
  if ! hyperfine -N --warmup 5 --runs $((runs * 4)) --output=null \
    --export-json "short$round.json" "${short[@]}" >>hyperfine.log 2>&1; then
    cat hyperfine.log >&2
    exit 1
  fi
done
if ! hyperfine -N --warmup 1 --runs "$runs" --output=null --export-json long.json "${long[@]}" \
  >>hyperfine.log 2>&1; then
  cat hyperfine.log >&2
  exit 1
fi

"$fit_bench" --benchmark_filter='BM_FitCellCounts/10$' --benchmark_repetitions=5 \
  --benchmark_format=json >fit.json 2>/dev/null
"$run_bench" --benchmark_filter='BM_Evaluation/K:10$' --benchmark_repetitions=5 \
  --benchmark_format=json >evaluation.json 2>/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$load_before" "$load_after" "${rows[@]}" <<'PY'
import json, os, resource, statistics, subprocess, sys

load_before, load_after, rows = sys.argv[1], sys.argv[2], sys.argv[3:]
names = [r.split("|", 1)[0] for r in rows]
commands = [r.split("|", 1)[1] for r in rows]
# Each command's median, and its processor time (user and system), over the
# rounds it ran in.
runs_of = {}
for f in [f"short{r}.json" for r in range(1, 6)] + ["long.json"]:
    for r in json.load(open(f))["results"]:
        runs_of.setdefault(r["command"], []).append(r)
median = {n: statistics.median(r["median"] for r in runs_of[c]) for n, c in zip(names, commands)}

def peak_kib(command):
    sizes = []
    for _ in range(5):
        process = subprocess.Popen(command.split(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(process.pid, 0)
        sizes.append(usage.ru_maxrss)
    return statistics.median(sizes)

def bench_median(path):
    runs = json.load(open(path))["benchmarks"]
    return [b for b in runs if b.get("aggregate_name") == "median"][0]["real_time"]

def ms(seconds):
    return f"{seconds * 1e3:.2f} ms" if seconds < 10 else f"{seconds:.1f} s"

cpu = "unknown"
for line in open("/proc/cpuinfo"):
    if line.startswith("model name"):
        cpu = line.split(":", 1)[1].strip()
        break
print(f"Machine: {os.cpu_count()} processors (nproc), {cpu}; load average {load_before} "
      f"at the start, {load_after} at the end.\n")
bare = median["anchor: bare static process"]
report = median["anchor: deruvive report run (10 x 10)"]
print(f"| what | time | against its anchor | goal | x the report run |")
print(f"|---|---|---|---|---|")
print(f"| anchor: bare static process | {ms(bare)} | 1 | | {bare / report:.2f} |")
print(f"| anchor: `deruvive` report run, 10 x 10 | {ms(report)} | {report / bare:.2f} x bare | | 1 |")

def cpu_time(name):
    return statistics.median(r["user"] + r["system"] for r in runs_of[commands[names.index(name)]])

def row(name, anchor, goal, label, cpu=False):
    t = median[name]
    against = f"{t / median[anchor]:.2f} x {label} ({ms(median[anchor])})"
    if cpu:  # the processor time too, which leaves out the waits of a busy machine
        against += f" (processor time {cpu_time(name) / cpu_time(anchor):.2f} x)"
    print(f"| {name} | {ms(t)} | {against} | {goal} | {t / report:.2f} |")

row("start-up: --version", "anchor: bare static process", "<= 2", "bare", True)
row("start-up: power, one size", "anchor: bare static process", "<= 2", "bare", True)
row("size: exact, 5 targets", "size: exact, 1 target", "<= 1.3", "1 target")
row("size: approx, 5 targets", "size: approx, 1 target", "<= 1.3", "1 target")
row("plot: the same with --plot", "plot: power, 100 000 sizes", "<= 1.5", "without --plot")
row("json: the same as JSON", "json: power, 10 000 sizes, CSV", "<= 3", "CSV")
csv = commands[names.index("json: power, 10 000 sizes, CSV")]
js = commands[names.index("json: the same as JSON")]
csv_peak, json_peak = peak_kib(csv), peak_kib(js)
print(f"| json: peak memory | {json_peak / 1024:.1f} MiB | {json_peak / csv_peak:.2f} x CSV "
      f"({csv_peak / 1024:.1f} MiB) | <= 1.5 | |")
t = median["simulate: STUDY5.DAT, 2 threads"]
print(f"| simulate: STUDY5.DAT, 2 threads | {ms(t)} | | | {t / report:.2f} |")
fit, evaluation = bench_median("fit.json"), bench_median("evaluation.json")
print(f"| fit: BM_FitCellCounts/10 (in process) | {fit:.0f} us | {fit / evaluation:.1f} x "
      f"BM_Evaluation/K:10 ({evaluation:.1f} us) | | |")
if bare > 2e-3:  # a bare process takes well under 1 ms on an idle machine
    print(f"\nwarning: the bare process took {ms(bare)}: the machine is busy, and the short rows' "
          "wall times are mostly the wait for a processor; their processor times still compare")
PY
