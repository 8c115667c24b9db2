// The R package's compiled part: one call that runs a planning command with
// the flags the R functions wrote (R/flags.R) and returns its table as a
// data frame, with the command's warnings and notes, or the command's error
// message; the R side turns that into an R error, so nothing is ever half
// returned. Every number the library computes is the command's: this file
// only moves values between R and the library.
#include <Rcpp.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>
#include <limits>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "run_plan_today.h"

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

SEXP Column(const deruvive::ResultTable& table, std::size_t column) {
  const R_xlen_t n = static_cast<R_xlen_t>(table.rows.size());
  switch (TypeOf(table, column)) {
    case ColumnType::kLogical: {
      Rcpp::LogicalVector v(n);
      for (R_xlen_t i = 0; i < n; ++i) {
        const auto* flag = std::get_if<bool>(&table.rows[static_cast<std::size_t>(i)][column]);
        v[i] = flag ? static_cast<int>(*flag) : NA_LOGICAL;
      }
      return v;
    }
    case ColumnType::kInteger: {
      Rcpp::IntegerVector v(n);
      for (R_xlen_t i = 0; i < n; ++i) {
        const deruvive::Cell& cell = table.rows[static_cast<std::size_t>(i)][column];
        const auto* whole = std::get_if<std::int64_t>(&cell);
        const auto* flag = std::get_if<bool>(&cell);
        v[i] = whole ? static_cast<int>(*whole) : flag ? static_cast<int>(*flag) : NA_INTEGER;
      }
      return v;
    }
    case ColumnType::kCharacter: {
      Rcpp::CharacterVector v(n);
      for (R_xlen_t i = 0; i < n; ++i) {
        const auto* word =
            std::get_if<std::string>(&table.rows[static_cast<std::size_t>(i)][column]);
        if (word) {
          v[i] = *word;
        } else {
          v[i] = NA_STRING;
        }
      }
      return v;
    }
    default: {
      Rcpp::NumericVector v(n);
      for (R_xlen_t i = 0; i < n; ++i) {
        v[i] = AsDouble(table.rows[static_cast<std::size_t>(i)][column]);
      }
      return v;
    }
  }
}

Rcpp::List DataFrame(const deruvive::ResultTable& table) {
  Rcpp::List columns(table.columns.size());
  for (std::size_t c = 0; c < table.columns.size(); ++c) columns[c] = Column(table, c);
  columns.attr("names") = Rcpp::wrap(table.columns);
  columns.attr("class") = "data.frame";
  // The compact form of row names 1..n.
  columns.attr("row.names") =
      Rcpp::IntegerVector::create(NA_INTEGER, -static_cast<int>(table.rows.size()));
  return columns;
}

}  // namespace

// [[Rcpp::export(.deruvive_run)]]
Rcpp::List DeruviveRun(const std::string& command, const Rcpp::CharacterVector& names,
                       const Rcpp::List& words, const Rcpp::RawVector& input) {
  deruvive::Flags flags;
  flags.reserve(static_cast<std::size_t>(names.size()));
  for (R_xlen_t i = 0; i < names.size(); ++i) {
    flags.push_back({Rcpp::as<std::string>(names[i]),
                     Rcpp::as<std::vector<std::string>>(words[i])});
  }
  const std::string_view text(reinterpret_cast<const char*>(RAW(input)),
                              static_cast<std::size_t>(input.size()));
  const deruvive::Result<deruvive::Outcome> outcome = deruvive::RunPlan(command, flags, text);
  if (!outcome.ok()) {
    const deruvive::PlanError& error = outcome.error();
    return Rcpp::List::create(
        Rcpp::Named("error") = Describe(error),
        Rcpp::Named("bad_input") = error.kind == deruvive::PlanError::Kind::kBadInput);
  }
  return Rcpp::List::create(Rcpp::Named("table") = DataFrame(outcome.value().table),
                            Rcpp::Named("warnings") = Rcpp::wrap(outcome.value().warnings),
                            Rcpp::Named("notes") = Rcpp::wrap(outcome.value().notes));
}

// The shortest positional decimal of each value that reads back as it
// (std::to_chars in fixed notation without a precision: the fewest
// characters that round-trip); R's own words for NA, NaN and the infinities.
// [[Rcpp::export(.deruvive_shortest)]]
Rcpp::CharacterVector DeruviveShortest(const Rcpp::NumericVector& values) {
  Rcpp::CharacterVector words(values.size());
  for (R_xlen_t i = 0; i < values.size(); ++i) {
    const double v = values[i];
    if (ISNA(v)) {
      words[i] = "NA";
    } else if (std::isnan(v)) {
      words[i] = "NaN";
    } else if (std::isinf(v)) {
      words[i] = v > 0 ? "Inf" : "-Inf";
    } else {
      std::array<char, 400> text{};  // 1.8e308 has 309 digits
      const auto written = std::to_chars(text.data(), text.data() + text.size(), v,
                                         std::chars_format::fixed);
      words[i] = std::string(text.data(), written.ptr);
    }
  }
  return words;
}

// The double nearest to each decimal (std::from_chars, correctly rounded),
// NA where a word is not a decimal: what a CSV's number means, for the
// package's tests of its equality with the command.
// [[Rcpp::export(.deruvive_decimal_value)]]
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
