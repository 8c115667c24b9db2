// Feeds an arbitrary byte stream as the keyboard to the whole program: the
// dialog, the entry, and for every complete parameter set the evaluation and
// the report, written into memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string typed(reinterpret_cast<const char*>(data), size);
  // The program creates and deletes the files it is told to, which is its
  // job; a slash would let the fuzzer name files outside its own directory.
  std::replace(typed.begin(), typed.end(), '/', '_');
  deruvive::fuzz::EnterCleanDirectory();
  deruvive::fuzz::RunWithKeyboard(typed);
  return 0;
}
