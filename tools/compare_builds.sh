#!/usr/bin/env bash
# The same digits from every compiler and optimisation level: builds the
# program several ways, runs every file of the corpus that tools/make_corpus
# writes through each build, and compares what they print byte for byte, the
# DATE and TIME lines of the report aside. Exits non-zero at the first file
# whose output differs, showing the file and the differing lines.
#
#   tools/compare_builds.sh [BUILD...]
#
# A build is COMPILER-OLEVEL, the compiler gcc or clang and the level 0 to 3;
# the default is gcc-O2 gcc-O3 clang-O3. Each is configured in
# build/compare-BUILD (Release, tests off, its level in place of -O3).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

builds=("$@")
[[ ${#builds[@]} -gt 0 ]] || builds=(gcc-O2 gcc-O3 clang-O3)

compiler_of() {
  case $1 in
    gcc-O[0-3]) echo g++ ;;
    clang-O[0-3]) echo clang++ ;;
    *)
      echo "unknown build '$1': expected gcc-O0..3 or clang-O0..3" >&2
      return 2
      ;;
  esac
}

for build in "${builds[@]}"; do
  compiler=$(compiler_of "$build")
  dir="build/compare-$build"
  echo "--- configure and build $build in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-${build##*-} -DNDEBUG" -DDERUVIVE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$dir" --target deruvive make_corpus >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
"build/compare-${builds[0]}/tools/make_corpus" "$work/corpus"
files=()
for path in "$work"/corpus/*.DAT; do files+=("$(basename "$path")"); done
echo "--- ${#files[@]} saved parameter sets through ${builds[*]}"

# Each build runs in a folder of its own holding a copy of the corpus, one
# process per file; each output is kept with its date and time masked and the
# exit status appended.
run_corpus() (
  local binary="$root/build/compare-$1/src/run/deruvive" out="$work/out-$1" file status
  mkdir "$out" "$work/run-$1"
  cp "$work"/corpus/*.DAT "$work/run-$1"/
  cd "$work/run-$1"
  for file in "${files[@]}"; do
    status=0
    printf 'y\n%s\nQ\n' "$file" | "$binary" >"$out/$file.raw" 2>&1 || status=$?
    sed -E 's/^(\f? *DATE - ).*$/\1(date)/; s/^( *TIME - ).*$/\1(time)/' "$out/$file.raw" >"$out/$file"
    echo "exit status $status" >>"$out/$file"
    rm "$out/$file.raw"
  done
)

for build in "${builds[@]}"; do run_corpus "$build"; done

reference=${builds[0]}
for file in "${files[@]}"; do
  if ! grep -qx 'exit status 0' "$work/out-$reference/$file"; then
    echo "FAIL: $reference did not run $file to its end:" >&2
    tail -5 "$work/out-$reference/$file" >&2
    exit 1
  fi
  for build in "${builds[@]:1}"; do
    if ! cmp -s "$work/out-$reference/$file" "$work/out-$build/$file"; then
      echo "FAIL: $file prints differently from $reference and $build:" >&2
      diff "$work/out-$reference/$file" "$work/out-$build/$file" | head -20 >&2 || true
      echo "the parameter set:" >&2
      cat "$work/corpus/$file" >&2
      exit 1
    fi
  done
done
echo "--- all ${#files[@]} outputs the same from ${builds[*]}"
