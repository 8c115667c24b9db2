#!/usr/bin/env bash
# The same digits from every compiler, optimisation level and set of lanes
# of Owen's series: builds the programs several ways, runs every file of the
# corpus that tools/make_corpus writes through each build, and compares what
# they print byte for byte: the dialog program's session (the DATE and TIME
# lines of the report aside), and `deruvive-plan power FILE --format csv
# --method both` (standard output, standard error and exit status). Then the
# evaluation digest (bench/compare_digests.sh), which reaches further than the
# corpus, of every build against the first. Exits non-zero at the first
# difference, showing the file and the differing lines.
#
# The plan's rows of the exact method print each double in full (17
# significant digits) and are compared byte for byte too: GCC and clang give
# the same doubles at every level, as the approximate rows give the same
# floats.
#
#   tools/compare_builds.sh [BUILD...]
#
# A build is COMPILER-OLEVEL or COMPILER-OLEVEL-noavx2, the compiler gcc or
# clang and the level 0 to 3; -noavx2 builds the program without the AVX2
# lanes of Owen's series (-DDERUVIVE_AVX2_LANES=OFF), so that it runs the SSE2
# lanes that a processor without AVX2 runs. The default is gcc-O2 gcc-O3
# clang-O3 gcc-O2-noavx2 clang-O3-noavx2. Each is configured in
# build/compare-BUILD (Release, tests off, its level in place of -O3).
#
# The AVX2 lanes are taken only on a processor that has AVX2; on one that has
# not, every build runs the SSE2 lanes, and the script says, before and after
# the comparison, that the two were not compared and why (as it does when no
# -noavx2 build is asked for).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source tools/dialog_session.sh

builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=(gcc-O2 gcc-O3 clang-O3 gcc-O2-noavx2 clang-O3-noavx2)

for build in "${builds[@]}"; do
  if [[ ! $build =~ ^(gcc|clang)-O[0-3](-noavx2)?$ ]]; then
    echo "unknown build '$build': expected gcc-O0..3 or clang-O0..3, optionally with -noavx2" >&2
    exit 2
  fi
done

compiler_of() { case $1 in gcc-*) echo g++ ;; clang-*) echo clang++ ;; esac; }
level_of() { [[ $1 =~ -(O[0-3]) ]] && echo "${BASH_REMATCH[1]}"; }
without_avx2() { [[ $1 == *-noavx2 ]]; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The processor's answer to the question the program itself asks before it
# takes the AVX2 lanes (src/numeric/owen_series.cpp).
processor_has_avx2() {
  echo 'int main() { return __builtin_cpu_supports("avx2") ? 0 : 1; }' >"$work/avx2.cpp"
  c++ -o "$work/avx2" "$work/avx2.cpp" 2>/dev/null && "$work/avx2"
}

# Whether the numeric library of a build holds the AVX2 lanes: a build meant
# to have them that has not (or the reverse) would compare nothing.
has_avx2_lanes() { ar t "$root/build/compare-$1/src/numeric/libnumeric.a" | grep -q avx2; }

for build in "${builds[@]}"; do
  dir="build/compare-$build"
  lanes=ON
  if without_avx2 "$build"; then lanes=OFF; fi
  echo "--- configure and build $build in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$(compiler_of "$build")" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-$(level_of "$build") -DNDEBUG" \
    -DDERUVIVE_BUILD_TESTS=OFF -DDERUVIVE_AVX2_LANES="$lanes" >/dev/null
  cmake --build "$dir" --target deruvive deruvive-plan make_corpus >/dev/null
  if without_avx2 "$build" && has_avx2_lanes "$build"; then
    echo "FAIL: $build was built without the AVX2 lanes, but its numeric library has them" >&2
    exit 1
  fi
done

# Why the AVX2 lanes are not compared with the SSE2 lanes, if they are not:
# that takes a build with them, one without, and a processor that runs them.
with=no
without=no
for build in "${builds[@]}"; do
  if without_avx2 "$build"; then
    without=yes
  elif has_avx2_lanes "$build"; then
    with=yes
  fi
done
avx2_not_compared=
if [[ $without == no ]]; then
  avx2_not_compared="no build without them (a -noavx2 build) was asked for"
elif [[ $with == no ]]; then
  avx2_not_compared="no build has them (they are built for x86-64 alone)"
elif ! processor_has_avx2; then
  avx2_not_compared="this processor has no AVX2, so every build runs the SSE2 lanes"
fi
if [[ -n $avx2_not_compared ]]; then
  echo "--- NOTE: the AVX2 lanes of Owen's series are not compared with the SSE2 lanes:" \
    "$avx2_not_compared"
fi

mkdir "$work/corpus"
"build/compare-${builds[0]}/tools/make_corpus" "$work/corpus"
files=()
for path in "$work"/corpus/*.DAT; do files+=("$(basename "$path")"); done
echo "--- ${#files[@]} saved parameter sets through ${builds[*]}"

# Each build runs in a folder of its own holding a copy of the corpus, one
# process per file. Each dialog session is kept with its date and time masked
# and the exit status appended; each plan with its standard error and exit
# status appended.
run_corpus() (
  local bin="$root/build/compare-$1/src" out="$work/out-$1" file status
  mkdir "$out" "$work/run-$1"
  cp "$work"/corpus/*.DAT "$work/run-$1"/
  cd "$work/run-$1"
  for file in "${files[@]}"; do
    dialog_session "$bin/run/deruvive" "$file" >"$out/$file"
    status=0
    "$bin/plan/deruvive-plan" power "$file" --format csv --method both >"$out/$file.csv" \
      2>"$out/$file.err" || status=$?
    {
      echo "standard error:"
      cat "$out/$file.err"
      echo "exit status $status"
    } >>"$out/$file.csv"
    rm "$out/$file.err"
  done
)

# The builds side by side, each one process at a time.
pids=()
for build in "${builds[@]}"; do
  run_corpus "$build" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

reference=${builds[0]}
for file in "${files[@]}"; do
  if ! grep -qx 'exit status 0' "$work/out-$reference/$file"; then
    echo "FAIL: $reference did not run $file to its end:" >&2
    tail -5 "$work/out-$reference/$file" >&2
    exit 1
  fi
  if ! grep -qx 'exit status [01]' "$work/out-$reference/$file.csv"; then
    echo "FAIL: $reference did not plan $file (status 0, or 1 for no result):" >&2
    tail -5 "$work/out-$reference/$file.csv" >&2
    exit 1
  fi
  for build in "${builds[@]:1}"; do
    for output in "$file" "$file.csv"; do
      if ! cmp -s "$work/out-$reference/$output" "$work/out-$build/$output"; then
        echo "FAIL: $output prints differently from $reference and $build:" >&2
        diff "$work/out-$reference/$output" "$work/out-$build/$output" | head -20 >&2 || true
        echo "the parameter set:" >&2
        cat "$work/corpus/$file" >&2
        exit 1
      fi
    done
  done
done
echo "--- all ${#files[@]} sessions and plans the same from ${builds[*]}"

# Side by side as well, each report shown in the order of the builds.
pids=()
for build in "${builds[@]:1}"; do
  bench/compare_digests.sh "build/compare-$reference" "build/compare-$build" >"$work/digest-$build" 2>&1 &
  pids+=($!)
done
index=0
for build in "${builds[@]:1}"; do
  echo "--- the evaluation digest of $reference and $build"
  status=0
  wait "${pids[index]}" || status=$?
  index=$((index + 1))
  cat "$work/digest-$build"
  [[ $status -eq 0 ]] || exit "$status"
done

if [[ -n $avx2_not_compared ]]; then
  echo "--- NOTE: the AVX2 lanes of Owen's series were NOT compared with the SSE2 lanes:" \
    "$avx2_not_compared"
else
  echo "--- the AVX2 lanes of Owen's series and the SSE2 lanes compared"
fi
