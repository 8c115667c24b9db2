// The Python module's compiled part, deruvive._deruvive: the library's
// RunPlan called with the flags deruvive/__init__.py made of the keyword
// arguments, its table returned as a list of dict rows keyed by the CSV's
// columns (a number as a float, a count as an int, NA as None). The
// interpreter's lock is released while the library computes, so that other
// Python threads run meanwhile and a simulation's workers run freely; a
// simulation takes it back at each of its progress reports (five a second)
// to look for Ctrl-C and to call the caller's progress function, and stops
// when either raises.
#include <deruvive/deruvive.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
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

// A new reference to the Python value of `cell`; a word equal to the one
// before it in its column is that one again (the words of a table repeat
// row after row: the test, the alternative, the outcome).
PyObject* CellObject(const deruvive::Cell& cell, std::string& lastWord, py::object& lastObject) {
  if (const auto* flag = std::get_if<bool>(&cell)) return PyBool_FromLong(*flag ? 1 : 0);
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return PyLong_FromLongLong(*whole);
  if (const auto* number = std::get_if<double>(&cell)) return PyFloat_FromDouble(*number);
  if (const auto* word = std::get_if<std::string>(&cell)) {
    if (!lastObject || *word != lastWord) {
      lastObject = py::str(*word);
      lastWord = *word;
    }
    return lastObject.inc_ref().ptr();
  }
  Py_INCREF(Py_None);
  return Py_None;
}

// The rows as dicts keyed by the columns, built with the interpreter's own
// calls: a table of some hundred rows is converted in tens of microseconds,
// which is what the binding adds to the library's call.
py::list Rows(const deruvive::ResultTable& table) {
  const std::size_t columns = table.columns.size();
  std::vector<py::object> keys;
  keys.reserve(columns);
  for (const std::string& c : table.columns) {
    keys.push_back(py::reinterpret_steal<py::object>(PyUnicode_InternFromString(c.c_str())));
    if (!keys.back()) throw py::error_already_set();
  }
  std::vector<std::string> lastWords(columns);
  std::vector<py::object> lastObjects(columns);
  py::list rows(table.rows.size());
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    py::dict d;
    const auto& row = table.rows[r];
    for (std::size_t c = 0; c < row.size(); ++c) {
      PyObject* value = CellObject(row[c], lastWords[c], lastObjects[c]);
      if (value == nullptr) throw py::error_already_set();
      const int set = PyDict_SetItem(d.ptr(), keys[c].ptr(), value);
      Py_DECREF(value);
      if (set != 0) throw py::error_already_set();
    }
    PyList_SET_ITEM(rows.ptr(), static_cast<Py_ssize_t>(r), d.release().ptr());
  }
  return rows;
}

// The text of one value as the command reads it: a str as given, an int in
// decimal, a float as the shortest decimal that reads back as it, written
// without an exponent (1e-05 as 0.00001: the command reads no exponent).
std::string Word(const py::handle& value) {
  if (PyUnicode_Check(value.ptr())) return value.cast<std::string>();
  if (PyFloat_Check(value.ptr())) {
    const double number = PyFloat_AS_DOUBLE(value.ptr());
    char text[400];
    const auto written = std::to_chars(text, text + sizeof text, number, std::chars_format::fixed);
    if (written.ec == std::errc() && std::isfinite(number)) return std::string(text, written.ptr);
    return py::str(value).cast<std::string>();  // inf and nan, which the command names
  }
  if (PyBool_Check(value.ptr())) return value.ptr() == Py_True ? "true" : "false";
  return py::str(value).cast<std::string>();
}

// A flag's text: a sequence as the command's comma-separated list.
std::string Text(const py::handle& value) {
  if (PyUnicode_Check(value.ptr()) || PyFloat_Check(value.ptr()) || PyLong_Check(value.ptr()) ||
      !py::isinstance<py::iterable>(value)) {
    return Word(value);
  }
  std::string text;
  bool first = true;
  for (const py::handle item : value) {
    if (!first) text += ',';
    text += Word(item);
    first = false;
  }
  return text;
}

// The command's flags of keyword arguments, in their order: the name with
// "-" for "_", a switch for True, nothing for None and False; the file's
// name, when given, as the flag of empty name.
deruvive::Flags FlagsOf(const py::dict& kwargs, const py::object& file) {
  deruvive::Flags flags;
  flags.reserve(kwargs.size() + 1);
  if (!file.is_none()) flags.push_back({"", {file.cast<std::string>()}});
  for (const auto& [key, value] : kwargs) {
    if (value.is_none() || value.ptr() == Py_False) continue;
    std::string name = key.cast<std::string>();
    std::replace(name.begin(), name.end(), '_', '-');
    if (value.ptr() == Py_True) {
      flags.push_back({std::move(name), {}});
    } else {
      flags.push_back({std::move(name), {Text(value)}});
    }
  }
  return flags;
}

// What stops a simulation from Python: a signal whose handler raised (Ctrl-C's
// KeyboardInterrupt) or an exception of the progress function, either kept
// until the run has ended and raised then, in place of the run's own error.
class Interruption {
 public:
  explicit Interruption(py::object progress) : progress_(std::move(progress)) {}
  Interruption(const Interruption&) = delete;
  Interruption& operator=(const Interruption&) = delete;
  ~Interruption() {
    // With the lock held, as every reference is dropped here.
    Py_XDECREF(type_);
    Py_XDECREF(value_);
    Py_XDECREF(traceback_);
  }

  // Called by the library on this thread, without the lock, at each report.
  void Report(std::int64_t done, std::int64_t total) {
    if (stop_.load()) return;
    const py::gil_scoped_acquire held;
    if (PyErr_CheckSignals() != 0) {
      Keep();
      return;
    }
    if (progress_.is_none()) return;
    PyObject* returned = PyObject_CallFunction(progress_.ptr(), "LL", static_cast<long long>(done),
                                               static_cast<long long>(total));
    if (returned == nullptr) {
      Keep();
      return;
    }
    Py_DECREF(returned);
  }

  const std::atomic<bool>* stop() const { return &stop_; }

  // Raises what stopped the run, if anything did (with the lock held).
  void RaiseKept() {
    if (type_ == nullptr) return;
    PyErr_Restore(type_, value_, traceback_);
    type_ = value_ = traceback_ = nullptr;
    throw py::error_already_set();
  }

 private:
  void Keep() {
    PyErr_Fetch(&type_, &value_, &traceback_);
    stop_.store(true);
  }

  py::object progress_;
  std::atomic<bool> stop_{false};
  PyObject* type_ = nullptr;
  PyObject* value_ = nullptr;
  PyObject* traceback_ = nullptr;
};

// (columns, rows, warnings, notes) of the command, or its error raised; a
// KeyboardInterrupt (or the progress function's exception) when that stopped it.
py::tuple Run(const std::string& command, const deruvive::Flags& flags, const py::bytes& input,
              const py::object& progress) {
  if (!progress.is_none() && PyCallable_Check(progress.ptr()) == 0) {
    throw py::type_error("progress must be a callable of (done, total)");
  }
  const std::string text = input;
  Interruption interruption(progress);
  deruvive::RunHooks hooks;
  hooks.stop = interruption.stop();
  hooks.progress = [&interruption](std::int64_t done, std::int64_t total) {
    interruption.Report(done, total);
  };
  std::optional<deruvive::Result<deruvive::Outcome>> outcome;
  {
    py::gil_scoped_release released;
    outcome.emplace(deruvive::RunPlan(command, flags, text, hooks));
  }
  interruption.RaiseKept();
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
  module.def(
      "run_plan",
      [](const std::string& command,
         const std::vector<std::pair<std::string, std::vector<std::string>>>& flags,
         const py::bytes& input, const py::object& progress) {
        deruvive::Flags given;
        given.reserve(flags.size());
        for (const auto& [name, words] : flags) given.push_back({name, words});
        return Run(command, given, input, progress);
      },
      py::arg("command"), py::arg("flags"), py::arg("input"), py::arg("progress") = py::none(),
      "(columns, rows, warnings, notes) of deruvive-plan COMMAND with FLAGS, a list of "
      "(name, words), reading INPUT (bytes) as the file it takes; PROGRESS, when given, is "
      "called with (done, total) studies as a simulation runs, and may raise to stop it.");
  module.def(
      "run",
      [](const std::string& command, const py::dict& kwargs, const py::object& file,
         const py::bytes& input, const py::object& progress) {
        return Run(command, FlagsOf(kwargs, file), input, progress);
      },
      py::arg("command"), py::arg("kwargs"), py::arg("file"), py::arg("input"),
      py::arg("progress") = py::none(),
      "run_plan with the flags of keyword arguments: names with '-' for '_', numbers as "
      "their shortest decimals, sequences as lists, True a switch, None and False no flag; "
      "FILE (or None) the name of the file whose bytes are INPUT; PROGRESS as for run_plan.");
}
