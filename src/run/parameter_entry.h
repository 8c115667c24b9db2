// The entry of a run's assumed parameters, one line per item, from the
// keyboard (with prompts) or from an input data file (without), with the same
// checks and messages for both. Each accepted item is written at once to the
// new input data file when the values are being stored.
#pragma once

#include "records/run_parameters.h"
#include "run/input_status.h"

namespace deruvive {

// Fills `parameters` with a complete, checked set and closes the data files
// of inputSource. Anything but an ok status (the end of the input) ends the
// program.
InputStatus EnterRunParameters(RunParameters& parameters);

}  // namespace deruvive
