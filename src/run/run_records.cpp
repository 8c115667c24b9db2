#include "run/run_records.h"

namespace deruvive {

RunParameters runParameters;
RunControl runControl;
StartDateTime startDateTime;
InputSource inputSource;

}  // namespace deruvive
