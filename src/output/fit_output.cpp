/*
 * Prints the maximum-likelihood fit of a pilot's ratings as CSV, JSON or text: how the file was
 * read, the estimates, the goodness of fit, the tests and the operating points. WriteFitResults
 * picks the format; CSV goes to a results table, while the text and JSON writers here each walk
 * the same FitContext, FitResult and FitSummary section by section. Nothing is estimated or tested
 * here, though the JSON covariance is first carried over to the scales of the intervals. Numbers
 * that are not finite become NA or null through the small helpers, and the tests against a margin
 * appear only if the summary has any.
 */
#include "output/fit_output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/fit_table.h"
#include "simulation/assurance.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::output {

using fit::FileLayout;
using fit::FitResult;
using fit::FitSummary;
using fit::GoodnessOfFit;
using fit::MarginTest;
using fit::PilotTest;
using fit::ReportedEstimate;
using fit::Scale;

namespace {

// The shortest text that reads back as the value; NA when not finite.
std::string Shortest(double value) {
  // This one-argument Shortest hides the two-argument one of the enclosing namespace from
  // unqualified calls, so code in this unnamed namespace has to write output::Shortest to reach
  // the other.
  if (!std::isfinite(value)) return "NA";
  return ShortestText(value);
}

// JSON has no notation for NaN or infinity, so such a value is stored as null.
nlohmann::json JsonNumber(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

// The width is a minimum: 0.5 with 4 decimals in width 11 gets five blanks in front, and a longer
// number is printed whole and pushes the row right. The default of 0 adds no blanks.
std::string Fixed(double value, int decimals, int width = 0) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

// NaN is tested first because it compares false with everything and would otherwise fall through
// to the number format. The lower bound keeps a tiny p-value from being printed as 0.0000.
std::string PValueText(double p) {
  if (std::isnan(p)) return "NA";
  if (p < 0.0001) return "<0.0001";
  return Fixed(p, 4);
}

// Text that already fills the width comes back uncut, so a long name moves its row and loses
// nothing.
std::string Aligned(const std::string& text, std::size_t width, bool left = false) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return left ? text + pad : pad + text;
}

// Any name not listed is taken for a cutoff, with the condition's letter at index 6 and the number
// from index 7 on: "cutoffY12" gives "CUTOFF Y 12". A new parameter name needs its own line here,
// because substr throws on a name shorter than 7 characters and a longer one would be cut up as if
// it were a cutoff.
std::string TextName(const std::string& name) {
  if (name == "aX") return "AX";
  if (name == "bX") return "BX";
  if (name == "aY") return "AY";
  if (name == "bY") return "BY";
  if (name == "rNegative") return "R(NEGATIVE CASES)";
  if (name == "rPositive") return "R(POSITIVE CASES)";
  if (name == "areaX") return "AREA(X)";
  if (name == "areaY") return "AREA(Y)";
  return "CUTOFF " + name.substr(6, 1) + " " + name.substr(7);  // cutoffX1 -> CUTOFF X 1
}

// Only the TPF test is tied to an FPF, so only its label carries one.
std::string TestLabel(const PilotTest& t) {
  if (t.test != TestKind::kTpf) return Name(t.test);
  return std::string("tpf at fpf ") + Shortest(t.fpf);
}

// "5 categories (ratings 1 to 5)", or "4 categories (ratings 1 to 5, merged)".
std::string ScaleText(const Scale& s) {
  // Fewer categories than ratings means that some ratings share a category, which is what "merged"
  // reports.
  return std::to_string(s.categories) + " categories (ratings 1 to " + std::to_string(s.ratings) +
         (s.categories != s.ratings ? ", merged)" : ")");
}

// A tab between quotes could not be told from blanks, so it is named.
std::string SeparatorName(char separator) {
  if (separator == '\t') return "tab";
  return std::string("'") + separator + "'";
}

// The quotes show where a column name begins and ends, blanks included.
std::string ShownName(const std::string& name) {
  return "'" + output::Escaped(name) + "'";
}

// "X (CT)", or "X" when the condition has no name of its own.
std::string Condition(const char* letter, const std::string& name) {
  // The comparison is by content, as name is a std::string; a condition still called by its bare
  // letter is not printed as "X (X)".
  return name == letter ? letter : std::string(letter) + " (" + output::Escaped(name) + ")";
}

// --- text ---------------------------------------------------------------------

void WriteHeading(std::ostream& out, const FitContext& c, const FitResult& fit) {
  // A source of "-" stands for standard input, the usual command-line convention, and is spelled
  // out for the reader; any other source is escaped before it is printed.
  out << "RATINGS (" << (c.source == "-" ? "standard input" : Escaped(c.source))
      << "): " << c.negativeCases + c.positiveCases << " cases, " << c.negativeCases
      << " actually negative and " << c.positiveCases << " actually positive\n";
  out << "READ AS " << ReadingText(c.layout) << "\n";
  if (c.layout.droppedRows > 0) out << "DROPPED " << DroppedText(c.layout) << "\n";
  out << Condition("X", c.nameX) << ": " << ScaleText(c.scaleX) << "   " << Condition("Y", c.nameY)
      << ": " << ScaleText(c.scaleY) << "\n";
  out << (c.reverse ? "(reversed: rating 1 is the most likely actually positive)\n"
                    : "(higher ratings mean more likely actually positive)\n");
  // The line says "converged" without looking at fit.outcome, so the text form is meant for a fit
  // that did converge. The JSON form writes the outcome itself.
  out << "\nMAXIMUM-LIKELIHOOD FIT: converged after " << fit.iterations
      << (fit.iterations == 1 ? " iteration" : " iterations") << "; log-likelihood "
      << Fixed(fit.logLikelihood, 4) << "\n\n";
}

void WriteEstimates(std::ostream& out, const FitSummary& s) {
  out << "  PARAMETER             ESTIMATE  STD. ERROR   95% CONFIDENCE INTERVAL\n";
  for (const ReportedEstimate& e : s.estimates) {
    out << "  " << Aligned(TextName(e.name), 18, true) << Fixed(e.estimate, 4, 11)
        << Fixed(e.standardError, 4, 12);
    // An estimate without an interval ends its row after the standard error; lower and upper are
    // then not read.
    if (e.hasInterval) out << Fixed(e.lower, 4, 13) << " to" << Fixed(e.upper, 4, 8);
    out << "\n";
  }
  out << "  Intervals: A as it is, B on log B, R on atanh R (Fisher's z), each area on\n"
         "  its probit; standard errors from the inverse information at the estimate.\n";
}

void WriteGoodness(std::ostream& out, const GoodnessOfFit& g) {
  out << "\nGOODNESS OF FIT (" << g.cells << " cells, " << g.degreesOfFreedom
      << " degrees of freedom)\n";
  out << "  Pearson chi-square " << Fixed(g.pearson, 4, 12)
      << "   p = " << PValueText(g.pearsonPValue) << "\n";
  out << "  deviance G^2       " << Fixed(g.deviance, 4, 12)
      << "   p = " << PValueText(g.deviancePValue) << "\n";
  // The warning is tied to the count of sparse cells alone and does not alter the p-values printed
  // above it.
  if (g.sparseCells > 0) {
    out << "  " << g.sparseCells << " of the " << g.cells
        << " cells expect fewer than 5 cases: read the p-values as rough.\n";
  }
}

void WriteTests(std::ostream& out, const FitContext& c, const FitSummary& s) {
  // One condition with a name of its own is enough to spell the direction out; the other then
  // appears by its letter.
  const bool named = c.nameX != "X" || c.nameY != "Y";
  out << "\nTESTS ON THE PILOT DATA (two-sided; differences X minus Y"
      << (named ? ", " + output::Escaped(c.nameX) + " minus " + output::Escaped(c.nameY) : "")
      << ")\n";
  out << "  TEST                        STATISTIC   P-VALUE\n";
  for (const PilotTest& t : s.tests) {
    out << "  " << Aligned(TestLabel(t), 18, true);
    // Each test has its own status, so one that failed gives its reason and the loop goes on to
    // the next without reading its statistic.
    if (t.status != exact::Status::kOk) {
      out << "    not computable (" << exact::Describe(t.status) << ")\n";
      continue;
    }
    // The bivariate test gives a chi-square and the others a z. Both prefixes are 7 characters
    // long, which keeps the statistics in one column.
    out << (t.test == TestKind::kBivariate ? "chi2 = " : "   z = ") << Fixed(t.statistic, 4, 9)
        << Aligned(PValueText(t.pValue), 10) << "\n";
  }
}

std::string MarginLabel(const MarginTest& t) {
  // The margin tests are labelled as either the TPF or the area, so any kind other than kTpf would
  // be called "area".
  return t.test == TestKind::kTpf ? "tpf at fpf " + output::Shortest(t.fpf, Method::kExact)
                                  : "area";
}

void WriteMarginTests(std::ostream& out, const FitSummary& s) {
  // No margin tests means no section at all, not a heading over an empty table.
  if (s.marginTests.empty()) return;
  // The differences here are Y minus X, the opposite of the X minus Y in the tests on the pilot
  // data, so the signs of the two tables are not to be compared directly.
  out << "\nTESTS AGAINST THE MARGIN " << output::Shortest(s.margin.margin, Method::kExact) << " ("
      << output::AlternativeTitle(s.margin.alternative) << "; Y minus X)\n";
  out << "  TEST               DIFFERENCE  STD. ERROR           STATISTIC   P-VALUE\n";
  for (const MarginTest& t : s.marginTests) {
    out << "  " << Aligned(MarginLabel(t), 18, true);
    // As in the pilot tests, a failed status replaces the whole row of numbers with its reason.
    if (t.status != exact::Status::kOk) {
      out << "    not computable (" << exact::Describe(t.status) << ")\n";
      continue;
    }
    out << Fixed(t.difference, 4, 11) << Fixed(t.standardError, 4, 12)
        << "       t = " << Fixed(t.statistic, 4, 9) << Aligned(PValueText(t.pValue), 10) << "\n";
  }
}

void WriteOperatingPoints(std::ostream& out, const FitContext& c, const FitSummary& s) {
  // The formula in the heading is the upper tail beyond a cutoff: a cutoff of 0 corresponds to an
  // FPF of 0.5, and higher cutoffs to smaller ones.
  out << "\nOPERATING POINTS OF THE FITTED CUTOFFS (FPF = 1 - PHI(CUTOFF))\n  FPFS X:";
  for (const double f : s.fpfX) out << ' ' << Fixed(f, 5);
  out << "\n  FPFS Y:";
  for (const double f : s.fpfY) out << ' ' << Fixed(f, 5);
  out << "\n  RATIO OF ACTUALLY POSITIVE TO ACTUALLY NEGATIVE CASES: " << Fixed(s.ratio, 5) << "\n";
  // The hint for the next command is given only if a file name was recorded, as it repeats that
  // name as the argument to type.
  if (!c.saved.empty()) {
    out << "\nSaved as the input data file " << Escaped(c.saved) << ": deruvive-plan size "
        << Escaped(c.saved) << " gives the study size.\n";
  }
}

void WriteText(std::ostream& out, const FitContext& c, const FitResult& fit, const FitSummary& s) {
  WriteHeading(out, c, fit);
  WriteEstimates(out, s);
  WriteGoodness(out, s.goodness);
  WriteTests(out, c, s);
  WriteMarginTests(out, s);
  WriteOperatingPoints(out, c, s);
}

// --- JSON ---------------------------------------------------------------------

nlohmann::json ScaleJson(const Scale& s) {
  // Ratings count from 1 but the stored categories from 0, so each is raised by one. Five ratings
  // with the top two merged are stored as 0, 1, 2, 3, 3 and written as [1, 2, 3, 4, 4], the first
  // entry being that of rating 1.
  std::vector<int> categories;
  for (int r = 1; r <= s.ratings; ++r) {
    categories.push_back(s.categoryOfRating[static_cast<std::size_t>(r)] + 1);
  }
  return {{"ratings", s.ratings}, {"categories", s.categories}, {"categoryOfRating", categories}};
}

nlohmann::json EstimatesJson(const FitSummary& s) {
  nlohmann::json estimates = nlohmann::json::array();
  for (const ReportedEstimate& e : s.estimates) {
    // The interval is an array of two numbers, or null as a whole when the estimate has none; an
    // end that is not finite is null within the array. Both branches are json values because the
    // conditional needs a common type.
    estimates.push_back(
        {{"name", e.name},
         {"estimate", JsonNumber(e.estimate)},
         {"standardError", JsonNumber(e.standardError)},
         {"ci95", e.hasInterval ? nlohmann::json{JsonNumber(e.lower), JsonNumber(e.upper)}
                                : nlohmann::json(nullptr)}});
  }
  return estimates;
}

nlohmann::json TestsJson(const FitSummary& s) {
  nlohmann::json tests = nlohmann::json::array();
  for (const PilotTest& t : s.tests) {
    // The statistic field names the kind, chiSquare or z, and the value field holds the number, so
    // a reader must look at both.
    tests.push_back({{"test", Name(t.test)},
                     {"fpf", JsonNumber(t.fpf)},
                     {"statistic", t.test == TestKind::kBivariate ? "chiSquare" : "z"},
                     {"value", JsonNumber(t.statistic)},
                     {"pValue", JsonNumber(t.pValue)},
                     {"alternative", "two-sided"}});
  }
  return tests;
}

nlohmann::json MarginTestsJson(const FitSummary& s) {
  nlohmann::json tests = nlohmann::json::array();
  for (const MarginTest& t : s.marginTests) {
    // The alternative and the margin are the same for all the margin tests and come from the
    // summary, but are repeated in each entry so that it can be read by itself.
    tests.push_back({{"test", Name(t.test)},
                     {"fpf", JsonNumber(t.fpf)},
                     {"alternative", Name(s.margin.alternative)},
                     {"margin", s.margin.margin},
                     {"difference", JsonNumber(t.difference)},
                     {"standardError", JsonNumber(t.standardError)},
                     {"statistic", "t"},
                     {"value", JsonNumber(t.statistic)},
                     {"pValue", JsonNumber(t.pValue)}});
  }
  return tests;
}

nlohmann::json ColumnJson(const FileLayout& layout, int column, const std::string& name) {
  // Columns are stored from 0 and reported from 1. Without a header the file gives no names, so
  // the name is null whatever the layout holds.
  return {{"number", column + 1},
          {"name", layout.header ? nlohmann::json(name) : nlohmann::json(nullptr)}};
}

nlohmann::json ReadingJson(const FileLayout& layout) {
  // The separator is made a string of one character because nlohmann::json would store a bare char
  // as a number, a tab as 9.
  return {{"separator", std::string(1, layout.separator)},
          {"header", layout.header},
          {"byPosition", layout.byPosition},
          {"columns",
           {{"truth", ColumnJson(layout, layout.truthColumn, layout.truthName)},
            {"x", ColumnJson(layout, layout.xColumn, layout.xName)},
            {"y", ColumnJson(layout, layout.yColumn, layout.yName)}}},
          {"ignored", layout.ignored},
          {"truthCoding", fit::Describe(layout.coding)},
          {"droppedRows", layout.droppedRows},
          {"droppedLines", layout.droppedLines}};
}

// The estimates and their covariance on the scales the intervals use (the
// scales from which --assurance draws), each named for its scale.
nlohmann::json CovarianceJson(const FitResult& fit) {
  // The same function that sets up the draws for the assurance does the change of scale, so what
  // is reported here cannot drift from what is drawn.
  const simulation::DrawingDistribution d =
      simulation::DistributionOf(fit.estimates, fit.covariance);
  nlohmann::json mean = nlohmann::json::array();
  nlohmann::json matrix = nlohmann::json::array();
  // The matrix is square with the size of the mean, and its rows and columns follow the order of
  // the estimates; the parameter names below must keep that order too.
  for (int r = 0; r < d.mean.size; ++r) {
    mean.push_back(JsonNumber(d.mean[r]));
    nlohmann::json row = nlohmann::json::array();
    for (int c = 0; c < d.mean.size; ++c) row.push_back(JsonNumber(d.covariance(r, c)));
    matrix.push_back(std::move(row));
  }
  return {{"scales",
           "a as it is, log b, atanh r; of each condition's cutoffs the first and the log of "
           "each gap to the one below"},
          {"parameters", simulation::DrawingScaleNames(d.categoriesX, d.categoriesY)},
          {"estimates", std::move(mean)},
          {"matrix", std::move(matrix)}};
}

void WriteJson(std::ostream& out, const FitContext& c, const FitResult& fit, const FitSummary& s) {
  const GoodnessOfFit& g = s.goodness;
  nlohmann::json j = {
      {"program", "deruvive-plan"},
      {"version", c.version},
      {"command", "fit"},
      {"inputs",
       {{"source", c.source},
        {"negativeCases", c.negativeCases},
        {"positiveCases", c.positiveCases},
        {"reverse", c.reverse},
        {"x", ScaleJson(c.scaleX)},
        {"y", ScaleJson(c.scaleY)},
        {"names", {{"x", c.nameX}, {"y", c.nameY}}},
        {"reading", ReadingJson(c.layout)}}},
      {"fit",
       {{"outcome", fit::Describe(fit.outcome)},
        {"iterations", fit.iterations},
        {"logLikelihood", JsonNumber(fit.logLikelihood)}}},
      {"estimates", EstimatesJson(s)},
      {"covariance", CovarianceJson(fit)},
      {"goodnessOfFit",
       {{"cells", g.cells},
        {"degreesOfFreedom", g.degreesOfFreedom},
        {"pearsonChiSquare", JsonNumber(g.pearson)},
        {"pearsonPValue", JsonNumber(g.pearsonPValue)},
        {"deviance", JsonNumber(g.deviance)},
        {"deviancePValue", JsonNumber(g.deviancePValue)},
        {"sparseCells", g.sparseCells}}},
      {"tests", TestsJson(s)},
      {"operatingPoints", {{"fpfX", s.fpfX}, {"fpfY", s.fpfY}, {"ratio", s.ratio}}},
      {"saved", c.saved.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.saved)},
      {"warnings", c.warnings},
  };
  // The key is left out, not set to null or an empty array, when there are no margin tests, just
  // as the text leaves out their section.
  if (!s.marginTests.empty()) j["marginTests"] = MarginTestsJson(s);
  out << JsonText(j);
}

}  // namespace

std::string ReadingText(const FileLayout& layout) {
  std::string text = SeparatorName(layout.separator) + "-separated";
  // Without a header the columns are fixed by position and have no names to show, so the
  // description ends here and ignored columns are not mentioned.
  if (!layout.header) {
    return text + ", no header: truth, X and Y in columns 1, 2 and 3, truth coded " +
           fit::Describe(layout.coding);
  }
  // With a header the text reads, for example, "','-separated with a header: truth from 'truth'
  // (...), X from 'CT', Y from 'MR'", with the truth coding in the parentheses.
  text += std::string(" with a header") + (layout.byPosition ? " read by position" : "") +
          ": truth from " + ShownName(layout.truthName) + " (" + fit::Describe(layout.coding) +
          "), X from " + ShownName(layout.xName) + ", Y from " + ShownName(layout.yName);
  if (!layout.ignored.empty()) {
    text += "; ignored: ";
    for (std::size_t i = 0; i < layout.ignored.size(); ++i) {
      text += (i == 0 ? "" : ", ") + ShownName(layout.ignored[i]);
    }
  }
  return text;
}

std::string DroppedText(const FileLayout& layout) {
  // The two plurals are chosen separately, "rows" by the number of rows dropped and "lines" by the
  // number of line numbers listed, because the list may be shorter than the count.
  std::string text =
      std::to_string(layout.droppedRows) + (layout.droppedRows == 1 ? " row" : " rows") +
      " with an empty or NA rating (line" + (layout.droppedLines.size() == 1 ? " " : "s ");
  for (std::size_t i = 0; i < layout.droppedLines.size(); ++i) {
    text += (i == 0 ? "" : ", ") + std::to_string(layout.droppedLines[i]);
  }
  return text + (static_cast<std::size_t>(layout.droppedRows) > layout.droppedLines.size()
                     ? ", ...)"
                     : ")");
}

void WriteFitResults(std::ostream& out, Format format, const FitContext& context,
                     const FitResult& fit, const FitSummary& summary) {
  // The switch has no default, so a compiler can warn when a format is added but not handled; text
  // is the case that falls out to the call below.
  switch (format) {
    case Format::kCsv:
      return WriteCsvTable(out, results::FitTable({context.negativeCases, context.positiveCases,
                                                   context.layout.droppedRows},
                                                  fit, summary));
    case Format::kJson:
      return WriteJson(out, context, fit, summary);
    case Format::kText:
      break;
  }
  WriteText(out, context, fit, summary);
}

}  // namespace deruvive::output
