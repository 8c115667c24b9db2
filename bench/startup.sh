#!/usr/bin/env bash
# Start-up of the planning command: the wall time of `deruvive-plan --version`
# and of a one-size `power` run, against a bare C program linked statically
# that prints the same line as --version (the floor of any process: fork,
# exec, exit). Builds nothing of the project.
#
#   bench/startup.sh PATH_TO_DERUVIVE_PLAN [RUNS] [OTHER_DERUVIVE_PLAN...]
#
# Every program named (say, this tree's build and an older one) is timed in
# the same hyperfine run as the bare program, and each median is printed with
# its ratio to the bare program's, and so is the mean processor time (user
# and system; on a busy machine the wall time can be dominated by the wait
# for a processor, which the processor time leaves out), then the number of shared libraries each
# program loads at start-up (ldd). Where perf can count, perf stat then times
# every command again in turns, five rounds of RUNS / 5 runs each (the rounds
# pair the programs under the same load), and prints each command's median
# over the rounds of the mean task clock and its page faults. The bare
# program is compiled with cc.
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS] [OTHER_DERUVIVE_PLAN...]" >&2
  exit 2
fi
binaries=("$(realpath "$1")")
runs=${2:-300}
for other in "${@:3}"; do binaries+=("$(realpath "$other")"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/examples/STUDY1.DAT" STUDY1.DAT

# One run of each first, so that a failing program is not timed.
line=$("${binaries[0]}" --version)
for binary in "${binaries[@]}"; do
  if [[ $("$binary" --version) != "$line" ]] ||
    ! "$binary" power STUDY1.DAT --sizes 100 >/dev/null; then
    echo "$binary does not run" >&2
    exit 1
  fi
done

printf '#include <stdio.h>\nint main(void) { fputs("%s\\n", stdout); return 0; }\n' "$line" >bare.c
${CC:-cc} -O2 -static bare.c -o bare-static
if [[ $(./bare-static) != "$line" ]]; then
  echo "the bare program does not print the same line" >&2
  exit 1
fi

commands=("$work/bare-static")
for binary in "${binaries[@]}"; do
  commands+=("$binary --version" "$binary power STUDY1.DAT --sizes 100")
done
hyperfine -N --warmup 20 --runs "$runs" --export-json timings.json "${commands[@]}" >/dev/null
python3 - "${commands[@]}" <<'PY'
import json, sys
results = json.load(open("timings.json"))["results"]
bare = results[0]
def cpu(r):
    return r["user"] + r["system"]
for name, r in zip(sys.argv[1:], results):
    print(f"wall median {r['median'] * 1e3:.3f} ms {r['median'] / bare['median']:5.2f} x bare, "
          f"cpu mean {cpu(r) * 1e3:.3f} ms {cpu(r) / cpu(bare):5.2f} x bare  {name}")
PY
for binary in "${binaries[@]}"; do
  # A statically linked program has none: ldd says so in a line of its own.
  echo "$({ ldd "$binary" || true; } | grep -c '=>\|ld-linux' || true) shared objects at start-up (ldd)  $binary"
done

# perf stat in rounds: each round runs every command once as a batch, so a
# change of load hits all of them alike.
if command -v perf >/dev/null && perf stat -e task-clock true >/dev/null 2>&1; then
  : >perf.csv
  for _ in 1 2 3 4 5; do
    for command in "${commands[@]}"; do
      # shellcheck disable=SC2086 # the command's words
      perf stat -x, -e task-clock,page-faults -r $(((runs + 4) / 5)) $command 2>&1 >/dev/null |
        awk -F, -v c="$command" '{ print c "," $1 "," $3 }' >>perf.csv
    done
  done
  python3 - "${commands[@]}" <<'PY'
import statistics, sys
rows = [line.rsplit(",", 2) for line in open("perf.csv") if line.strip()]
def median(command, event):
    return statistics.median(float(v) for c, v, e in rows if c == command and e.startswith(event))
bare = median(sys.argv[1], "task-clock")
for command in sys.argv[1:]:
    clock = median(command, "task-clock")
    print(f"perf task clock {clock:.3f} ms {clock / bare:5.2f} x bare, "
          f"{median(command, 'page-faults'):.0f} page faults  {command}")
PY
fi
