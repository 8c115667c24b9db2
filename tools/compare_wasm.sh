#!/usr/bin/env bash
# The same numbers from the WebAssembly build (the wasm preset, run by node)
# as from the native build, over the corpus of tools/make_corpus and over the
# evaluation digest's drawn sets (bench/evaluation_digest.cpp):
#
# - the corpus planned as `deruvive-plan power FILE --format csv --method
#   both` plans it (tools/corpus_plan.cpp, built by both): first the native
#   program against the command itself, byte for byte with the exit status;
#   then the wasm program against the native one: every row of the
#   approximate method, every status and every field but the exact method's
#   power byte for byte, and that power within a relative tolerance;
# - the page's module (src/web/web_api.cpp, built for node) against
#   deruvive-plan on examples/: the text of power (each method) and of the
#   fit, and the approximate method's CSV byte for byte; the CSV of the exact
#   method, of the fit and of a simulation field by field, the numbers within
#   the tolerance;
# - the evaluation digest: the float core's digest of every set byte for
#   byte, the double-precision model's statuses and counts equal, and its
#   doubles within the tolerance of the largest value of their group (cells,
#   information, likelihood, plan; the factor, solution, inverse and
#   covariance of the study information with its pivot ratio squared, as an
#   error there grows with the matrix's condition).
#
# The float core prints the same floats on every platform; the exact method's
# doubles come from each platform's libm, whose last bits may differ. The
# wasm build takes the correctly rounded atan of src/web/wasm_atan.cpp, as
# glibc's is but for its closest calls: the atan of emscripten's libc
# differed in the last bit often enough that the differences of two close
# probabilities (the area and TPF tests, through Owen's T) lifted it to
# 5.6e-11 of a power. What is left is chiefly exp, where glibc takes another
# variant on a processor with fused multiply-adds: a native build shows the
# same 5e-13 between such a processor and one without. A failure names the
# parameter set and shows both lines; values beyond 1e-12 are counted.
#
#   tools/compare_wasm.sh [SETS]      (the digest's sets, 4000 by default)
#
# DERUVIVE_CORPUS_TOLERANCE sets the tolerance of the corpus's exact powers
# (1e-12), DERUVIVE_EXACT_TOLERANCE that of the other exact doubles (1e-10:
# the module's fit and simulation, and the digest, whose factor, inverse and
# covariance are held to their group's largest value times the square of the
# pivot ratio).
# Builds build/ci (configuring it if need be) and build/wasm; needs em++ and
# node (scripts/packages-test.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
sets=${1:-4000}
tolerance=${DERUVIVE_EXACT_TOLERANCE:-1e-10}
corpus_tolerance=${DERUVIVE_CORPUS_TOLERANCE:-1e-12}
export NODE_PATH=/usr/share/nodejs
# This emscripten's node glue would fetch() its .wasm by path, which the
# fetch of node 18 and later refuses; without it the glue reads the file.
node=(node --no-experimental-fetch)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "--- build the native programs (build/ci) and the wasm build (build/wasm)"
[[ -f build/ci/CMakeCache.txt ]] || cmake --preset ci >/dev/null
cmake --build build/ci --target deruvive-plan make_corpus corpus_plan >/dev/null
cmake --workflow --preset wasm >/dev/null
wasm=$root/build/wasm/src/web

mkdir "$work/corpus"
build/ci/tools/make_corpus "$work/corpus"
cd "$work/corpus"
files=(*.DAT)
echo "--- ${#files[@]} saved parameter sets: deruvive-plan, the native corpus program, the wasm one"
for file in "${files[@]}"; do
  status=0
  "$root/build/ci/src/plan/deruvive-plan" power "$file" --format csv --method both \
    >"$work/plan.csv" 2>/dev/null || status=$?
  echo "=== $file status $status"
  cat "$work/plan.csv"
done >"$work/command.txt"
"$root/build/ci/tools/corpus_plan" "${files[@]}" >"$work/native.txt" 2>"$work/native.err"
"${node[@]}" "$wasm/corpus_plan.js" "${files[@]}" >"$work/wasm.txt" 2>"$work/wasm.err"
cd "$root"

if ! cmp -s "$work/command.txt" "$work/native.txt"; then
  echo "FAIL: the native corpus program plans otherwise than deruvive-plan:" >&2
  diff "$work/command.txt" "$work/native.txt" | head -20 >&2 || true
  exit 1
fi
if ! cmp -s "$work/native.err" "$work/wasm.err"; then
  echo "FAIL: the wasm build's messages differ from the native build's:" >&2
  diff "$work/native.err" "$work/wasm.err" | head -20 >&2 || true
  exit 1
fi

# Line by line (the two files interleaved): equal lines pass; otherwise only
# an exact row whose fields but the power (the column the header names
# "power") are equal may differ, by at most the tolerance of the larger power.
paste -d '\n' "$work/native.txt" "$work/wasm.txt" | awk -F, -v tolerance="$corpus_tolerance" '
  BEGIN { tolerance += 0 }
  function abs(v) { v += 0; return v < 0 ? -v : v }
  NR % 2 == 1 { native = $0; next }
  {
    if (native ~ /^===/) set = native
    if (native ~ /^test,/) {  # the header names the power column
      k = split(native, names, ",")
      for (i = 1; i <= k; i++) if (names[i] == "power") p = i
    }
    if ($0 == native) next
    n = split(native, x, ","); m = split($0, y, ",")
    same = n == m && x[4] == "exact" && p > 0
    for (i = 1; same && i <= n; i++) if (i != p) same = x[i] == y[i]
    if (same) {
      d = abs(x[p] - y[p]); scale = abs(x[p]) > abs(y[p]) ? abs(x[p]) : abs(y[p])
      r = scale > 0 ? d / scale : 0
      if (r > largest) largest = r
      if (r > 1e-12) beyond++
      same = r <= tolerance
    }
    if (!same) {
      split(set, name, " ")
      print "FAIL: " name[2] " plans otherwise in the wasm build:" > "/dev/stderr"
      print "native: " native > "/dev/stderr"
      print "wasm:   " $0 > "/dev/stderr"
      failed = 1
      exit 1
    }
    exact++
  }
  END {
    if (failed) exit 1
    printf "--- the corpus plans the same: approximate rows byte for byte, %d exact powers" \
           " differ in their last digits, at most %.3g of the value (%d beyond 1e-12)\n",
           exact, largest, beyond
  }'

echo "--- the page's module (src/web/web_api.cpp) against deruvive-plan"
# both_call NAME ARGS...: the module and deruvive-plan run with the same
# arguments, their standard output in $work/NAME.wasm and $work/NAME.native.
both_call() {
  local name=$1
  shift
  "${node[@]}" tools/web_api_run.js "$wasm/deruvive-web-node.js" "$@" >"$work/$name.wasm" 2>/dev/null
  build/ci/src/plan/deruvive-plan "$@" >"$work/$name.native" 2>/dev/null
}
# The text results (powers to 3 decimals, as the page shows them) and the
# approximate method's CSV byte for byte; the CSV of the exact method, of the
# fit and of the simulation field by field, numbers within the tolerance.
same_bytes() {
  if ! cmp -s "$work/$1.native" "$work/$1.wasm"; then
    echo "FAIL: the module's $1 differs from deruvive-plan's:" >&2
    diff "$work/$1.native" "$work/$1.wasm" | head -10 >&2 || true
    exit 1
  fi
}
same_numbers() {
  paste -d '\n' "$work/$1.native" "$work/$1.wasm" | awk -F, -v tolerance="$tolerance" -v what="$1" '
    BEGIN { tolerance += 0 }
    function abs(v) { v += 0; return v < 0 ? -v : v }
    function number(t) { return t ~ /^-?[0-9.]+(e[-+][0-9]+)?$/ }
    { sub(/\r$/, "") }  # the CSV ends its lines with CR LF
    NR % 2 == 1 { native = $0; next }
    {
      if ($0 == native) next
      n = split(native, x, ","); m = split($0, y, ",")
      same = n == m
      for (i = 1; same && i <= n; i++) {
        if (x[i] == y[i]) continue
        same = number(x[i]) && number(y[i])
        scale = abs(x[i]) > abs(y[i]) ? abs(x[i]) : abs(y[i])
        if (same && scale > 0) same = abs(x[i] - y[i]) / scale <= tolerance
      }
      if (!same) {
        print "FAIL: the module'"'"'s " what " differs from deruvive-plan'"'"'s:" > "/dev/stderr"
        print "native: " native > "/dev/stderr"
        print "wasm:   " $0 > "/dev/stderr"
        exit 1
      }
    }'
  [[ $(wc -l <"$work/$1.native") -eq $(wc -l <"$work/$1.wasm") ]] || {
    echo "FAIL: the module's $1 has other lines than deruvive-plan's" >&2
    exit 1
  }
}
study=examples/STUDY1.DAT
pilot=examples/pilot.csv
for method in approx exact both; do
  both_call "power-$method.txt" power "$study" --method "$method"
  both_call "power-$method.csv" power "$study" --method "$method" --format csv
done
same_bytes power-approx.txt
same_bytes power-exact.txt
same_bytes power-both.txt
same_bytes power-approx.csv
same_numbers power-exact.csv
same_numbers power-both.csv
both_call size.txt size "$study" --power 0.8,0.9
same_bytes size.txt
both_call grid.csv power --x 1.5,0.8 --y 1.2,1.1 --r -0.2,0.5 --ratio 2 --fpf-x 0.1,0.3,0.6 \
  --fpf-y 0.2,0.5 --sizes 20:400:20 --alpha 0.05 --tests area,tpf --tpf-fpf 0.1 --format csv
same_bytes grid.csv
both_call fit.txt fit "$pilot"
same_bytes fit.txt
both_call fit.csv fit "$pilot" --format csv
same_numbers fit.csv
both_call simulate.csv simulate "$study" --replicates 200 --seed 7 --format csv
same_numbers simulate.csv
# Bad input: the same status, and the command's message in the diagnostics.
set +e
"${node[@]}" tools/web_api_run.js "$wasm/deruvive-web-node.js" power "$study" --alpha 0.x \
  >"$work/bad.out" 2>"$work/bad.err"
status=$?
set -e
message=$(build/ci/src/plan/deruvive-plan power "$study" --alpha 0.x 2>&1 >/dev/null || true)
if [[ $status -ne 2 || -s "$work/bad.out" ]] ||
  ! grep -qF "\"flag\":\"--alpha\",\"message\":\"${message#deruvive-plan: --alpha: }\"" "$work/bad.err"; then
  echo "FAIL: the module's bad --alpha is not the command's: status $status, $(cat "$work/bad.err")" >&2
  exit 1
fi
echo "--- the module's power, fit and simulation as deruvive-plan's: text and approximate CSV" \
  "byte for byte, the exact method's numbers within $tolerance"

echo "--- the evaluation digest of $sets drawn sets, native and wasm"
libraries=()
for library in evaluation report console information power tables numeric records exact vocabulary; do
  libraries+=("build/ci/src/$library/lib$library.a")
done
c++ -std=c++20 -O2 -ffp-contract=off -DBOOST_MATH_PROMOTE_DOUBLE_POLICY=false -I src -I include \
  bench/evaluation_digest.cpp "${libraries[@]}" -o "$work/evaluation_digest"
"$work/evaluation_digest" "$sets" values >"$work/digest-native.txt"
"${node[@]}" "$wasm/evaluation_digest.js" "$sets" values >"$work/digest-wasm.txt"

paste -d '\n' "$work/digest-native.txt" "$work/digest-wasm.txt" | awk -v tolerance="$tolerance" '
  BEGIN { tolerance += 0 }
  function abs(v) { v += 0; return v < 0 ? -v : v }
  function group(t) { return t ~ /^[a-z]+$/ && t != "nan" && t != "inf" }
  function whole(t) { return t ~ /^#/ }
  function special(t) { return t ~ /(nan|inf)$/ }
  function fail(why) {
    print "FAIL: set " x[1] " of the evaluation digest: " why > "/dev/stderr"
    print "native: " substr(native, 1, 300) > "/dev/stderr"
    print "wasm:   " substr($0, 1, 300) > "/dev/stderr"
    failed = 1
    exit 1
  }
  NR % 2 == 1 { native = $0; next }
  {
    n = split(native, x, " "); m = split($0, y, " ")
    if (n != m) fail("the double-precision model gives other values")
    for (i = 1; i <= 13; i++) if (x[i] != y[i]) fail("the float core evaluates otherwise")
    split("", scale); g = ""; pivots = 1
    for (i = 14; i <= n; i++) {
      if (group(x[i])) { g = x[i]; if (g == "factor") pivots = x[i + 2] * x[i + 2]; continue }
      if (!special(x[i]) && abs(x[i]) > scale[g]) scale[g] = abs(x[i])
    }
    for (i = 14; i <= n; i++) {
      if (group(x[i])) { g = x[i]; conditioned = g ~ /^(factor|solution|inverse|covariance)$/ }
      if (x[i] == y[i]) continue
      if (group(x[i]) || group(y[i]) || whole(x[i]) || whole(y[i])) {
        fail("the " g " differs in a status or count")
      }
      if (special(x[i]) || special(y[i])) fail("the " g " differs in a NaN or infinity")
      d = abs(x[i] - y[i]) / (scale[g] > 0 ? scale[g] : 1)
      if (conditioned && pivots > 0) d *= pivots
      if (d > largest) largest = d
      if (d > 1e-12) beyond++
      if (d > tolerance) fail("the " g " differs by " d " of its largest value")
      differ++
    }
    sets++
  }
  END {
    if (failed) exit 1
    printf "--- the same digest of the float core for all %d sets; %d doubles of the" \
           " double-precision model differ in their last digits, at most %.3g of their" \
           " group (%d beyond 1e-12)\n", sets, differ, largest, beyond
  }'
