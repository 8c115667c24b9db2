#!/usr/bin/env bash
# Wall time of the whole program, start to quit, for one run read back from a
# saved input data file (KX = KY = 10) with its report, against bare C++
# programs that only print the same bytes (std::cout.write of one array),
# linked statically and dynamically. Builds nothing of the project.
#
#   bench/whole_process.sh PATH_TO_DERUVIVE [RUNS] [OTHER_DERUVIVE...]
#
# Every program named (say the static release build and a dynamic one) is
# timed in the same hyperfine run as the two bare programs, and each median
# is printed with its ratio to the static bare program. Uses hyperfine when it
# is installed (unless NO_HYPERFINE=1), otherwise a loop over date +%s%N,
# which also counts the fork and exec from bash; either way the medians are
# printed. The bare programs are compiled with c++ (g++ by default).
set -euo pipefail
# The saved studies the runs read, from the source tree (the runs work in a
# temporary folder).
root=$(cd "$(dirname "$0")/.." && pwd)

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE [RUNS] [OTHER_DERUVIVE...]" >&2
  exit 2
fi
binaries=("$(realpath "$1")")
runs=${2:-200}
for other in "${@:3}"; do binaries+=("$(realpath "$other")"); done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The file exactly as the program saves it for these parameters.
cp "$root/bench/studies/STUDY10.DAT" RUN10.DAT
printf 'Y\nRUN10.DAT\nQ\n' >session.txt

# One run of each first, so that a failing program is not timed.
for binary in "${binaries[@]}"; do
  if ! "$binary" <session.txt >report.txt || ! grep -q 'TPF TEST STATISTIC WITH FPF= .25' report.txt; then
    echo "$binary did not produce the report" >&2
    exit 1
  fi
done

# The bare programs: the bytes of the session's output in one array.
{
  echo '#include <iostream>'
  echo 'static const unsigned char kBytes[] = {'
  od -An -v -tu1 report.txt | awk '{ for (i = 1; i <= NF; ++i) printf "%s,", $i; print "" }'
  echo '};'
  echo 'int main() {'
  echo '  std::cout.write(reinterpret_cast<const char*>(kBytes), sizeof kBytes);'
  echo '  return 0;'
  echo '}'
} >bare.cpp
${CXX:-g++} -O2 -static bare.cpp -o bare-static
${CXX:-g++} -O2 bare.cpp -o bare-dynamic
for bare in bare-static bare-dynamic; do
  if ! ./$bare | cmp -s - report.txt; then
    echo "the bare program $bare does not print the same bytes" >&2
    exit 1
  fi
done

names=("${binaries[@]}" "$work/bare-static" "$work/bare-dynamic")
if [[ ${NO_HYPERFINE:-0} != 1 ]] && command -v hyperfine >/dev/null; then
  # This hyperfine has no --input, so the redirection goes through the shell,
  # whose own start-up time hyperfine measures and subtracts.
  commands=()
  for name in "${names[@]}"; do commands+=("'$name' <session.txt >/dev/null"); done
  hyperfine --warmup 20 --runs "$runs" --export-json timings.json "${commands[@]}"
  python3 - "${names[@]}" <<'PY'
import json, sys
results = json.load(open("timings.json"))["results"]
bare = results[-2]["median"]
for name, r in zip(sys.argv[1:], results):
    print(f"median {r['median'] * 1e3:.3f} ms  {r['median'] / bare:5.2f} x bare static  {name}")
PY
else
  for name in "${names[@]}"; do
    times=()
    for ((i = 0; i < runs; ++i)); do
      start=$(date +%s%N)
      "$name" <session.txt >/dev/null
      end=$(date +%s%N)
      times+=($((end - start)))
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }')
    awk -v ns="$median" -v n="$runs" -v name="$name" \
      'BEGIN { printf "median %.3f ms over %d runs  %s\n", ns / 1e6, n, name }'
  done
fi
