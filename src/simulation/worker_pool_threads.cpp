#include <thread>
#include <vector>

#include "simulation/worker_pool.h"

namespace deruvive::simulation {

// The threads start first, so that work(0), which reports the progress, runs
// beside them; leaving the scope joins every one.
void RunWorkers(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::jthread> pool;
  pool.reserve(count > 0 ? count - 1 : 0);
  for (std::size_t w = 1; w < count; ++w) pool.emplace_back([&work, w] { work(w); });
  if (count > 0) work(0);
}

}  // namespace deruvive::simulation
