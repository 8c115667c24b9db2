// What a fuzz target asserts of a result beyond "it returns": a property that
// fails ends the run with its name, which libFuzzer reports as a crash and
// saves with the input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace deruvive::fuzz {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace deruvive::fuzz
