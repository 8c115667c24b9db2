// The Python module's compiled part, deruvive._deruvive: the public C++
// interface called with plain values, each table returned as a list of dict
// rows keyed by the CSV's columns (a number as a float, a count as an int,
// NA as None). The keyword arguments of the command's flags are read into
// these values by deruvive/__init__.py. The interpreter's lock is released
// while the library computes, so that other Python threads run meanwhile.
#include <deruvive/deruvive.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <optional>
#include <stdexcept>
#include <string>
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

template <class T>
T Take(deruvive::Result<T> result) {
  if (!result.ok()) Raise(result.error());
  return std::move(result).value();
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

// The model of the values read from the keyword arguments.
deruvive::Model ModelOf(std::vector<float> x, std::vector<float> y, std::vector<float> r,
                        float ratio, std::vector<float> fpfX, std::vector<float> fpfY) {
  deruvive::ModelValues v;
  v.x = {x.at(0), x.at(1)};
  v.y = {y.at(0), y.at(1)};
  v.rNegative = r.at(0);
  v.rPositive = r.at(1);
  v.ratio = ratio;
  v.fpfX = std::move(fpfX);
  v.fpfY = std::move(fpfY);
  return Take(deruvive::MakeModel(v));
}

struct Request {
  deruvive::Design design;
  std::vector<std::string> notes;
};

Request DesignOf(const std::vector<std::string>& tests, const std::vector<double>& tpfFpfs,
                 const std::vector<double>& alphas, const std::vector<int>& sizes,
                 const std::vector<std::string>& methods, const std::string& alternative,
                 const std::vector<double>& targets, double margin) {
  deruvive::DesignValues v;
  v.testKinds.clear();
  for (const std::string& name : tests) v.testKinds.push_back(*deruvive::TestKindNamed(name));
  v.tpfFpfs = tpfFpfs;
  v.alphas = alphas;
  if (!sizes.empty()) v.negativeCases = sizes;
  v.methods.clear();
  for (const std::string& name : methods) v.methods.push_back(*deruvive::MethodNamed(name));
  v.alternative = *deruvive::AlternativeNamed(alternative);
  v.targets = targets;
  v.margin = margin;
  Request request;
  request.design = Take(deruvive::MakeDesign(v, &request.notes));
  return request;
}

// Each command's rows, and the notes of values given more than once.
template <class Command>
py::tuple Run(Command command, const py::dict& model, const py::dict& design) {
  const deruvive::Model m =
      ModelOf(model["x"].cast<std::vector<float>>(), model["y"].cast<std::vector<float>>(),
              model["r"].cast<std::vector<float>>(), model["ratio"].cast<float>(),
              model["fpf_x"].cast<std::vector<float>>(), model["fpf_y"].cast<std::vector<float>>());
  const Request request = DesignOf(
      design["tests"].cast<std::vector<std::string>>(),
      design["tpf_fpf"].cast<std::vector<double>>(), design["alpha"].cast<std::vector<double>>(),
      design["sizes"].cast<std::vector<int>>(), design["methods"].cast<std::vector<std::string>>(),
      design["alternative"].cast<std::string>(), design["power"].cast<std::vector<double>>(),
      design["margin"].cast<double>());
  std::optional<deruvive::Result<deruvive::ResultTable>> table;
  {
    py::gil_scoped_release released;
    table.emplace(command(m, request.design));
  }
  return py::make_tuple(Rows(Take(std::move(*table))), request.notes);
}

}  // namespace

PYBIND11_MODULE(_deruvive, module) {
  module.doc() = "The compiled part of the deruvive module; use deruvive.power and deruvive.size.";
  module.def(
      "read_number",
      [](const std::string& word) -> std::optional<float> { return deruvive::ReadNumber(word); },
      "The 32-bit value of a number written as the command reads one, or None.");
  module.def(
      "power",
      [](const py::dict& model, const py::dict& design) {
        return Run(deruvive::Power, model, design);
      },
      "(rows, notes) of the command power for the values read by deruvive.power.");
  module.def(
      "size",
      [](const py::dict& model, const py::dict& design) {
        return Run(deruvive::Size, model, design);
      },
      "(rows, notes) of the command size for the values read by deruvive.size.");
}
