// The dialog program's own record of where the run's parameters come from.
#pragma once

#include <fstream>
#include <string>

#include "records/run_parameters.h"

namespace deruvive {

// Where the run's parameters come from. The dialog opens the files; the entry
// reads or writes them and closes them at its end.
struct InputSource {
  bool fromFile = false;
  bool storing = false;
  std::ifstream inputFile;     // open for reading when fromFile
  std::string inputFileName;   // as the user named it, for messages
  int newFileDescriptor = -1;  // open for writing when storing
  std::string newFileName;
};

extern InputSource inputSource;

}  // namespace deruvive
