#include "run/run_records.h"

namespace deruvive {

InputSource inputSource;

}  // namespace deruvive
