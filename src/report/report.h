// The five-page report of a run.
#pragma once

namespace deruvive {

void WriteReport();

}  // namespace deruvive
