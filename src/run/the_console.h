// The dialog program's one console, bound to the standard streams until a
// test or the fuzzer binds it elsewhere: part of the program-lifetime state
// that only the dialog program keeps.
#pragma once

#include "console/console.h"

namespace deruvive {

Console& TheConsole();

}  // namespace deruvive
