#include "run/run_records.h"

namespace deruvive {

RunParameters runParameters;
InputSource inputSource;

}  // namespace deruvive
