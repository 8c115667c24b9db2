#!/usr/bin/env bash
# Wall time of the whole fit command on pilot files of 300 cases (150
# actually negative, 150 actually positive), rated on 5 x 5 and on 10 x 10
# categories: reading the CSV, fitting, the summary and its text. The ratings
# are drawn here from the binormal model (aX 1.5, bX 0.8, aY 1.2, bY 1.1,
# correlations 0.3 and 0.5, cutoffs at equal shares of the negative cases).
# Builds nothing.
#
#   bench/fit_process.sh build/bench/src/plan/deruvive-plan [runs]
set -euo pipefail

if [[ $# -lt 1 || ! -x $1 ]]; then
  echo "usage: $0 PATH_TO_DERUVIVE_PLAN [RUNS]" >&2
  exit 2
fi
binary=$(realpath "$1")
runs=${2:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# pilot K: one line per case, latent pairs by Box-Muller, categories by cutoffs.
pilot() {
  awk -v k="$1" 'function normal() { return sqrt(-2 * log(1 - rand())) * cos(6.283185307179586 * rand()) }
    function probit(p,   lo, hi, m, i) { lo = -10; hi = 10
      for (i = 0; i < 60; ++i) { m = (lo + hi) / 2; if (cdf(m) < p) lo = m; else hi = m }
      return lo }
    function cdf(x,   t, y) { t = 1 / (1 + 0.2316419 * (x < 0 ? -x : x))
      y = 0.3989422804014327 * exp(-x * x / 2) * t * (0.319381530 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))))
      return x < 0 ? y : 1 - y }
    function category(u,   c, i) { c = 1; for (i = 1; i < k; ++i) if (u > cut[i]) ++c; return c }
    BEGIN { srand(2026); for (i = 1; i < k; ++i) cut[i] = probit(i / k)
      print "truth,x,y"
      for (n = 0; n < 300; ++n) { positive = n >= 150; r = positive ? 0.5 : 0.3
        z1 = normal(); z2 = r * z1 + sqrt(1 - r * r) * normal()
        u = positive ? (z1 + 1.5) / 0.8 : z1; v = positive ? (z2 + 1.2) / 1.1 : z2
        print (positive ? 1 : 0) "," category(u) "," category(v) } }'
}
pilot 5 >pilot5.csv
pilot 10 >pilot10.csv
commands=("'$binary' fit pilot5.csv" "'$binary' fit pilot10.csv")
for command in "${commands[@]}"; do
  if ! eval "$command" >/dev/null; then
    echo "failed: $command" >&2
    exit 1
  fi
done
hyperfine -N --warmup 5 --runs "$runs" "${commands[@]}"
