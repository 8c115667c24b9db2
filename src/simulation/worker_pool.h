// Runs the simulation's workers: on threads of their own where the platform
// has threads, one after the other where it has not (the single-threaded
// WebAssembly build, whose page runs the simulation in a Web Worker). The
// studies a seed gives do not depend on which worker draws them, so both
// give the same result.
#pragma once

#include <cstddef>
#include <functional>

namespace deruvive::simulation {

// work(0) on the calling thread and work(1) to work(count - 1) beside it (or
// after it); returns when every one has returned.
void RunWorkers(std::size_t count, const std::function<void(std::size_t)>& work);

}  // namespace deruvive::simulation
