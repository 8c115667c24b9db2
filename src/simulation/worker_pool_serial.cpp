#include "simulation/worker_pool.h"

namespace deruvive::simulation {

// One after the other: the first takes every study it can, so the others
// find none left (or take those a stop left undone: none, as it stops too).
void RunWorkers(std::size_t count, const std::function<void(std::size_t)>& work) {
  for (std::size_t w = 0; w < count; ++w) work(w);
}

}  // namespace deruvive::simulation
