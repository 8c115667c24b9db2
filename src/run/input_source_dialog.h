// The question-and-answer dialog that starts every run: read a previously
// created input data file, or type the values (and perhaps store them in a
// new one), or quit.
#pragma once

#include <cstdint>

#include "run/input_status.h"

namespace deruvive {

// Leaves its decision in inputSource (with the file opened) or sets quitFlag
// to 1. Anything but an ok status ends the program.
InputStatus ChooseInputSource(int32_t& quitFlag);

}  // namespace deruvive
