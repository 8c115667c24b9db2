// Reads an arbitrary input data file back in a run, then quits.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz_workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  deruvive::fuzz::EnterCleanDirectory();
  {
    std::ofstream file("INPUT.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  deruvive::fuzz::RunWithKeyboard("Y\nINPUT.DAT\nQ\n");
  return 0;
}
