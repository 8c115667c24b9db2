// The R package's compiled part: one call that runs a planning command with
// the flags the R functions wrote (R/flags.R) and returns its table as a
// data frame, with the command's warnings and notes, or the command's error
// message; the R side turns that into an R error, so nothing is ever half
// returned. A simulation runs on a thread of its own while the R thread
// waits, looking for Ctrl-C and calling the caller's progress function
// every tenth of a second: R is called from the R thread alone. Every number the library computes
// is the command's: this file only moves values between R and the library.
#include <R_ext/Boolean.h>
#include <Rcpp.h>
#include <deruvive/deruvive.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "flag_words.h"

namespace {

enum class ColumnType { kMissing, kLogical, kInteger, kDouble, kCharacter };

// The R type of a column: the widest of its cells; a column of NA alone is
// double, as most such columns are numbers (an FPF where no TPF test is).
ColumnType TypeOf(const deruvive::ResultTable& table, std::size_t column) {
  ColumnType type = ColumnType::kMissing;
  for (const auto& row : table.rows) {
    const deruvive::Cell& cell = row[column];
    ColumnType cellType = ColumnType::kMissing;
    if (std::holds_alternative<bool>(cell)) {
      cellType = ColumnType::kLogical;
    } else if (const auto* whole = std::get_if<std::int64_t>(&cell)) {
      const bool fits = *whole > std::numeric_limits<int>::min() &&
                        *whole <= std::numeric_limits<int>::max();  // INT_MIN is R's NA
      cellType = fits ? ColumnType::kInteger : ColumnType::kDouble;
    } else if (std::holds_alternative<double>(cell)) {
      cellType = ColumnType::kDouble;
    } else if (std::holds_alternative<std::string>(cell)) {
      cellType = ColumnType::kCharacter;
    }
    if (cellType > type) type = cellType;
  }
  return type == ColumnType::kMissing ? ColumnType::kDouble : type;
}

double AsDouble(const deruvive::Cell& cell) {
  if (const auto* number = std::get_if<double>(&cell)) return *number;
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return static_cast<double>(*whole);
  if (const auto* flag = std::get_if<bool>(&cell)) return *flag ? 1.0 : 0.0;
  return NA_REAL;
}

int AsInteger(const deruvive::Cell& cell) {
  if (const auto* whole = std::get_if<std::int64_t>(&cell)) return static_cast<int>(*whole);
  if (const auto* flag = std::get_if<bool>(&cell)) return static_cast<int>(*flag);
  return NA_INTEGER;
}

// A column as an R vector (unprotected: the caller stores it at once). The
// words of a column repeat from row to row, so a word equal to the row
// before's takes its R string again rather than looking it up anew.
SEXP Column(const deruvive::ResultTable& table, std::size_t column) {
  const std::size_t n = table.rows.size();
  const auto cell = [&](std::size_t row) -> const deruvive::Cell& {
    return table.rows[row][column];
  };
  SEXP v = R_NilValue;
  switch (TypeOf(table, column)) {
    case ColumnType::kLogical:
      v = Rf_allocVector(LGLSXP, static_cast<R_xlen_t>(n));
      for (std::size_t i = 0; i < n; ++i) {
        const auto* flag = std::get_if<bool>(&cell(i));
        LOGICAL(v)[i] = flag ? static_cast<int>(*flag) : NA_LOGICAL;
      }
      return v;
    case ColumnType::kInteger:
      v = Rf_allocVector(INTSXP, static_cast<R_xlen_t>(n));
      for (std::size_t i = 0; i < n; ++i) INTEGER(v)[i] = AsInteger(cell(i));
      return v;
    case ColumnType::kCharacter: {
      v = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(n)));
      const std::string* previous = nullptr;
      SEXP previousString = NA_STRING;
      for (std::size_t i = 0; i < n; ++i) {
        const auto* word = std::get_if<std::string>(&cell(i));
        if (word == nullptr) {
          SET_STRING_ELT(v, static_cast<R_xlen_t>(i), NA_STRING);
          continue;
        }
        if (previous == nullptr || *previous != *word) {
          previousString = Rf_mkCharLenCE(word->data(), static_cast<int>(word->size()), CE_UTF8);
          previous = word;
        }
        SET_STRING_ELT(v, static_cast<R_xlen_t>(i), previousString);
      }
      UNPROTECT(1);
      return v;
    }
    default:
      v = Rf_allocVector(REALSXP, static_cast<R_xlen_t>(n));
      for (std::size_t i = 0; i < n; ++i) REAL(v)[i] = AsDouble(cell(i));
      return v;
  }
}

Rcpp::List DataFrame(const deruvive::ResultTable& table) {
  Rcpp::List columns(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    SET_VECTOR_ELT(columns, static_cast<R_xlen_t>(c), Column(table, c));
  }
  columns.attr("names") = Rcpp::wrap(table.columns);
  columns.attr("class") = "data.frame";
  // The compact form of row names 1..n.
  columns.attr("row.names") =
      Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(table.rows.size()));
  return columns;
}

}  // namespace

namespace {

std::string_view TextOf(const Rcpp::RawVector& input) {
  return {reinterpret_cast<const char*>(RAW(input)), static_cast<std::size_t>(input.size())};
}

Rcpp::List Failure(const deruvive::PlanError& error, bool interrupted = false) {
  return Rcpp::List::create(
      Rcpp::Named("error") = Describe(error),
      Rcpp::Named("bad_input") = error.kind == deruvive::PlanError::Kind::kBadInput,
      Rcpp::Named("interrupted") = interrupted);
}

// How often the R thread looks for Ctrl-C and reports the progress.
constexpr std::chrono::milliseconds kPoll{100};

void CheckInterrupt(void* /*unused*/) {
  R_CheckUserInterrupt();
}

// Whether the user asked R to stop (Ctrl-C, or Esc in a console): checked
// in a top-level context, so that R's jump ends there and not across this
// C++ code, and the interrupt is taken, to be answered by stopping the run.
bool UserInterrupted() {
  return R_ToplevelExec(CheckInterrupt, nullptr) == FALSE;
}

// The studies done and of the whole run, as a simulation's thread last
// reported them.
struct Reported {
  std::atomic<std::int64_t> done{-1};
  std::atomic<std::int64_t> total{0};
};

// RunPlan on a thread of its own, joined whatever way the R thread leaves
// (an error of the progress function unwinds through here as a C++
// exception): the run is stopped first, so that it ends within a study.
class BackgroundRun {
 public:
  BackgroundRun(const std::string& command, deruvive::Flags flags, std::string input)
      : flags_(std::move(flags)), input_(std::move(input)) {
    deruvive::RunHooks hooks;
    hooks.stop = &stop_;
    hooks.progress = [this](std::int64_t done, std::int64_t total) {
      reported_.total.store(total);
      reported_.done.store(done);
    };
    std::packaged_task<deruvive::Result<deruvive::Outcome>()> task(
        [command, hooks, this] { return deruvive::RunPlan(command, flags_, input_, hooks); });
    result_ = task.get_future();
    thread_ = std::thread(std::move(task));
  }
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;
  ~BackgroundRun() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

  bool Finished() { return result_.wait_for(kPoll) == std::future_status::ready; }
  void Stop() { stop_.store(true); }
  const Reported& reported() const { return reported_; }
  deruvive::Result<deruvive::Outcome> Take() {
    thread_.join();
    return result_.get();
  }

 private:
  deruvive::Flags flags_;
  std::string input_;
  std::atomic<bool> stop_{false};
  Reported reported_;
  std::future<deruvive::Result<deruvive::Outcome>> result_;
  std::thread thread_;
};

// A simulation run while the R thread waits: each tenth of a second it looks
// for Ctrl-C and, when the studies done have changed, calls `progress` (an R
// function of done and total that returns TRUE when the user interrupted it,
// or NULL). Nothing but the R thread calls R.
deruvive::Result<deruvive::Outcome> WatchedRun(const std::string& command, deruvive::Flags flags,
                                               std::string_view input, SEXP progress,
                                               bool& interrupted) {
  BackgroundRun run(command, std::move(flags), std::string(input));
  std::int64_t told = -1;
  const auto report = [&] {
    const std::int64_t done = run.reported().done.load();
    if (Rf_isNull(progress) || done == told) return false;
    told = done;
    const Rcpp::Function call(progress);
    return Rcpp::as<bool>(
        call(static_cast<double>(done), static_cast<double>(run.reported().total.load())));
  };
  while (!run.Finished()) {
    if (!interrupted && (UserInterrupted() || report())) {
      interrupted = true;
      run.Stop();
    }
  }
  if (!interrupted) report();  // the last report, of the whole run
  return run.Take();
}

}  // namespace

// The command's table, warnings and notes for the named list `arguments`
// (see flag_words.h) and the bytes of the file it reads, named in its
// messages by `file` (its STUDY or RATINGS argument; "" for none, or for
// --pilot's file, which the flag names); or its error, marked `interrupted`
// when Ctrl-C (or `progress`) stopped a simulation. A simulation calls
// `progress` (NULL, or an R function of done and total returning TRUE when
// interrupted) as it runs.
// [[Rcpp::export(.deruvive_run, rng = false)]]
Rcpp::List DeruviveRun(const std::string& command, SEXP arguments, const Rcpp::RawVector& input,
                       const std::string& file, SEXP progress) {
  deruvive::Result<deruvive::Flags> flags = deruvive::r::FlagsOf(arguments);
  if (!flags.ok()) return Failure(flags.error());
  if (!file.empty()) flags.value().insert(flags.value().begin(), deruvive::Flag{"", {file}});
  bool interrupted = false;
  const deruvive::Result<deruvive::Outcome> outcome =
      command == "simulate"
          ? WatchedRun(command, std::move(flags).value(), TextOf(input), progress, interrupted)
          : deruvive::RunPlan(command, flags.value(), TextOf(input));
  if (!outcome.ok()) return Failure(outcome.error(), interrupted);
  if (interrupted) {
    // The interrupt was taken from R, and is answered: no rows, though the
    // run ended before it could stop.
    return Failure({deruvive::PlanError::Kind::kNoResult, "",
                    "interrupted: the run had ended; no results are returned"},
                   true);
  }
  return Rcpp::List::create(Rcpp::Named("table") = DataFrame(outcome.value().table),
                            Rcpp::Named("warnings") = Rcpp::wrap(outcome.value().warnings),
                            Rcpp::Named("notes") = Rcpp::wrap(outcome.value().notes));
}

// The words each number is given to the command as.
// [[Rcpp::export(.deruvive_shortest, rng = false)]]
Rcpp::CharacterVector DeruviveShortest(const Rcpp::NumericVector& values) {
  Rcpp::CharacterVector words(values.size());
  for (R_xlen_t i = 0; i < values.size(); ++i) words[i] = deruvive::r::ShortestDecimal(values[i]);
  return words;
}

// The double nearest to each decimal (std::from_chars, correctly rounded),
// NA where a word is not a decimal: what a CSV's number means, for the
// package's tests of its equality with the command.
// [[Rcpp::export(.deruvive_decimal_value, rng = false)]]
Rcpp::NumericVector DeruviveDecimalValue(const Rcpp::CharacterVector& words) {
  Rcpp::NumericVector values(words.size());
  for (R_xlen_t i = 0; i < words.size(); ++i) {
    const std::string word = Rcpp::as<std::string>(words[i]);
    double v = 0.0;
    const auto read = std::from_chars(word.data(), word.data() + word.size(), v);
    const bool whole = read.ec == std::errc() && read.ptr == word.data() + word.size();
    values[i] = whole ? v : NA_REAL;
  }
  return values;
}

// The mean time in seconds of `repetitions` calls of the library alone with
// the flags of `arguments`, for bench/r_binding.R to set the R function's
// time against: no R value is read or made between the calls.
// [[Rcpp::export(.deruvive_library_seconds, rng = false)]]
double DeruviveLibrarySeconds(const std::string& command, SEXP arguments,
                              const Rcpp::RawVector& input, int repetitions) {
  const deruvive::Result<deruvive::Flags> flags = deruvive::r::FlagsOf(arguments);
  if (!flags.ok()) Rcpp::stop(Describe(flags.error()));
  const std::string_view text = TextOf(input);
  std::size_t rows = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repetitions; ++i) {
    const deruvive::Result<deruvive::Outcome> outcome =
        deruvive::RunPlan(command, flags.value(), text);
    if (!outcome.ok()) Rcpp::stop(Describe(outcome.error()));
    rows += outcome.value().table.rows.size();
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  if (rows == 0) Rcpp::stop("the library gave no rows");
  return spent.count() / repetitions;
}
