/*
 * Holds the program's one console, a function-local static built at the first call.
 */
#include "run/the_console.h"

namespace deruvive {

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace deruvive
