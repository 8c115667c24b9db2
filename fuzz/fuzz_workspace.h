// Shared by the fuzz targets: a private directory to run the program in, and
// one whole program run with a given keyboard, its output kept in memory.
#pragma once

#include <string>

#include "run/run_driver.h"

namespace deruvive::fuzz {

// Enters (once) a fresh temporary directory and empties it.
void EnterCleanDirectory();

// Runs the whole program with `typed` as the keyboard; returns how it ended.
ProgramEnd RunWithKeyboard(const std::string& typed);

}  // namespace deruvive::fuzz
