// The WebAssembly build's atan, in place of its libc's: the arc tangent
// correctly rounded (correctly_rounded_atan.h says why and how), which
// glibc's also is but for its closest calls, so that the exact method gives
// the native build's powers.
#include "web/correctly_rounded_atan.h"

extern "C" double atan(double x) {
  return deruvive::web::CorrectlyRoundedAtan(x);
}
