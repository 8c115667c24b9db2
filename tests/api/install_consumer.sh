#!/usr/bin/env bash
# install_consumer.sh BUILD SOURCE CXX [CXXFLAGS]: installs BUILD into a temporary
# prefix, builds examples/cpp against it (CMake package, shared and static;
# pkg-config), runs each and compares its output with deruvive-plan's CSV.
set -euo pipefail
build=$1 source=$2 cxx=$3 flags=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/include/deruvive/deruvive.h"
test -f "$prefix/lib/libderuvive.a" || test -f "$prefix/lib64/libderuvive.a"
libdir=$(dirname "$(find "$prefix" -name libderuvive.a | head -1)")
soname=$(readelf -d "$libdir/libderuvive.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[[ $soname == libderuvive.so.1 ]] || { echo "SONAME is '$soname'" >&2; exit 1; }
# Nothing but the public interface (in namespace deruvive) is exported.
if nm -DC --defined-only "$libdir/libderuvive.so" | grep ' T ' | grep -v ' deruvive::' |
   grep -v ' std::' | grep .; then
  echo "symbols outside the public interface are exported" >&2
  exit 1
fi
if nm -DC --defined-only "$libdir/libderuvive.so" |
   grep -E ' T deruvive::(planning|exact|api)::|Evaluate\('; then
  echo "internal symbols are exported" >&2
  exit 1
fi

"$prefix/bin/deruvive-plan" power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 \
  --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --tests area --sizes 50,100 --alpha 0.05 \
  --method exact --format csv 2>/dev/null | tr -d '\r' >"$work/expected.csv"

cmake -S "$source/examples/cpp" -B "$work/example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/example" >"$work/build.log" || { cat "$work/build.log"; exit 1; }
for program in power_example power_example_static; do
  "$work/example/$program" >"$work/$program.csv"
  diff -u "$work/expected.csv" "$work/$program.csv"
done

PKG_CONFIG_PATH=$libdir/pkgconfig
export PKG_CONFIG_PATH
# shellcheck disable=SC2046,SC2086
"$cxx" $flags -o "$work/pkg_example" "$source/examples/cpp/power_example.cpp" \
  $(pkg-config --cflags --libs deruvive) -Wl,-rpath,"$libdir"
"$work/pkg_example" >"$work/pkg_example.csv"
diff -u "$work/expected.csv" "$work/pkg_example.csv"
echo "the installed library gives the command's numbers: $(wc -l <"$work/expected.csv") lines"
