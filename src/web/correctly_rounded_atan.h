// The arc tangent of a double, correctly rounded to nearest, for the
// WebAssembly build (wasm_atan.cpp makes it the build's `atan`).
//
// The exact method's powers of the area and TPF tests go through Owen's T
// function (Boost.Math), whose atan the difference of two close
// probabilities then amplifies: a last-bit difference in one atan grew to
// 5.6e-11 of a power. glibc's atan (IBM's Accurate Mathematical Library)
// rounds correctly; emscripten's libc (musl, after fdlibm) is within one
// unit in the last place but not always correctly rounded. With this atan the
// wasm build's atan is the native build's, and the exact powers of both
// builds agree to about 5e-13, the difference of their exp (glibc's variant
// for processors with fused multiply-add against the plain one), which a
// native build on a processor without it shows as well.
//
// Method: the argument reduced to |x| <= 1 by atan(x) = pi/2 - atan(1/x),
// then halved four times by atan(u) = 2 atan(u / (1 + sqrt(1 + u^2))), to
// |u| < 0.05, where 14 terms of the Taylor series atan(u) = u - u^3/3 + ...
// reach 2^-110; every step in double-double arithmetic (Dekker 1971, "A
// floating-point technique for extending the available precision", Numer.
// Math. 18, 224-242: a value as an unevaluated sum of two doubles), about
// 2^-100 relative in all, and the sum rounded once to the nearest double.
// The result is the correctly rounded arc tangent unless the exact value
// lies within about 2^-100 of it of a midpoint between two doubles, which
// no argument that a double can hold is known to do.
//
// Special values: NaN gives NaN, +-inf gives +-pi/2 (rounded), +-0 gives
// +-0, and |x| < 2^-27 gives x (the series' second term is below a quarter
// of the last place).
//
// Needs IEEE double arithmetic without contraction into fused multiply-adds
// (-ffp-contract=off, as every target here has): Dekker's product relies on
// each operation being rounded on its own.
#pragma once

namespace deruvive::web {

double CorrectlyRoundedAtan(double x);

}  // namespace deruvive::web
