// RunPlan for the commands power and size over the library's MakeModel,
// MakeDesign, Power and Size, with the flags of the model and of its grid,
// until the library runs every command's flags itself.
#pragma once

#include <deruvive/deruvive.h>

#include <string>
#include <string_view>
#include <vector>

namespace deruvive {

struct Flag {
  std::string name;
  std::vector<std::string> words;
};
using Flags = std::vector<Flag>;
struct Outcome {
  ResultTable table;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

Result<Outcome> RunPlan(std::string_view command, const Flags& flags, std::string_view input);

}  // namespace deruvive
