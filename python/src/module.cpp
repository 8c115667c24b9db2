// The Python module's compiled part, deruvive._deruvive: the library's
// RunPlan called with the flags deruvive/__init__.py made of the keyword
// arguments, its table returned as a list of dict rows keyed by the CSV's
// columns (a number as a float, a count as an int, NA as None). The
// interpreter's lock is released while the library computes, so that other
// Python threads run meanwhile and a simulation's workers run freely.
#include <deruvive/deruvive.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace py = pybind11;

namespace {

// A bad-input error as Python's ValueError, no result as RuntimeError, each
// with the command's message.
[[noreturn]] void Raise(const deruvive::PlanError& error) {
  const std::string message = Describe(error);
  if (error.kind == deruvive::PlanError::Kind::kBadInput) throw py::value_error(message);
  throw std::runtime_error(message);
}

py::object CellObject(const deruvive::Cell& cell) {
  if (const auto* flag = std::get_if<bool>(&cell)) return py::bool_(*flag);
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return py::int_(*whole);
  if (const auto* number = std::get_if<double>(&cell)) return py::float_(*number);
  if (const auto* word = std::get_if<std::string>(&cell)) return py::str(*word);
  return py::none();
}

py::list Rows(const deruvive::ResultTable& table) {
  std::vector<py::str> keys(table.columns.begin(), table.columns.end());
  py::list rows;
  for (const auto& row : table.rows) {
    py::dict d;
    for (std::size_t c = 0; c < row.size(); ++c) d[keys[c]] = CellObject(row[c]);
    rows.append(std::move(d));
  }
  return rows;
}

// (columns, rows, warnings, notes) of the command, or its error raised.
py::tuple RunPlan(const std::string& command,
                  const std::vector<std::pair<std::string, std::vector<std::string>>>& flags,
                  const py::bytes& input) {
  deruvive::Flags given;
  given.reserve(flags.size());
  for (const auto& [name, words] : flags) given.push_back({name, words});
  const std::string text = input;
  std::optional<deruvive::Result<deruvive::Outcome>> outcome;
  {
    py::gil_scoped_release released;
    outcome.emplace(deruvive::RunPlan(command, given, text));
  }
  if (!outcome->ok()) Raise(outcome->error());
  const deruvive::Outcome& o = outcome->value();
  return py::make_tuple(o.table.columns, Rows(o.table), o.warnings, o.notes);
}

}  // namespace

PYBIND11_MODULE(_deruvive, module) {
  module.doc() =
      "The compiled part of the deruvive module; use deruvive.power, size, "
      "detectable, fit and simulate.";
  module.def(
      "read_number",
      [](const std::string& word) -> std::optional<float> { return deruvive::ReadNumber(word); },
      "The 32-bit value of a number written as the command reads one, or None.");
  module.def("run_plan", &RunPlan, py::arg("command"), py::arg("flags"), py::arg("input"),
             "(columns, rows, warnings, notes) of deruvive-plan COMMAND with FLAGS, a list of "
             "(name, words), reading INPUT (bytes) as the file it takes.");
}
