/*
 * Puts the assurance, the mean power over draws from the pilot fit's distribution, beside the
 * ordinary power and size results. Both entry points follow one path: they join the rows and the
 * assurance into a table, hand it to the CSV or JSON writer and return, or else print the ordinary
 * text results and add a second table below them. Rows and assurance cells are matched by index
 * alone, so the assurance has to come from the same rows in the same order. The helpers above the
 * entry points keep the wording and the column widths alike in both tables.
 */
#include "output/assurance_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/assurance_table.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::output {
namespace {

// "  .731 (.0061)": a mean power and its Monte Carlo standard error.
std::string AssuranceText(const simulation::AssuranceCell& cell) {
  // Without a finite mean there is nothing to qualify, so the stars stand alone and the standard
  // error is not looked at.
  if (!std::isfinite(cell.assurance)) return "   *****";
  char text[48];
  // A finite mean can still lack a finite standard error; the parentheses are then left out
  // altogether.
  if (std::isfinite(cell.standardError)) {
    std::snprintf(text, sizeof text, "%.3f (%.4f)", cell.assurance, cell.standardError);
  } else {
    std::snprintf(text, sizeof text, "%.3f", cell.assurance);
  }
  std::string s = text;
  // .731 as the power columns print it, without the leading 0.
  for (std::size_t at = s.find("0."); at != std::string::npos; at = s.find("0.", at + 1)) {
    // Only a 0 that opens the text or follows the parenthesis is a leading one: "0.731 (0.0061)"
    // becomes ".731 (.0061)", while the 0 in front of the point of a "10.5" would stay.
    if (at == 0 || s[at - 1] == '(') s.erase(at, 1);
  }
  return "   " + s;
}

// Used in both JSON envelopes, so that power and size describe their draws in the same words. The
// invalid draws are counted within the draws, not in addition to them.
nlohmann::json AssuranceJson(int draws, int invalid, std::uint64_t seed) {
  return {{"draws", draws},
          {"invalidDraws", invalid},
          {"seed", seed},
          {"distribution",
           "the fit's large-sample normal distribution on the scales of its intervals (a, log b, "
           "atanh r, the first cutoff and the log gaps), a flat prior on those scales: no "
           "posterior"}};
}

std::string DrawsHeading(const char* what, int draws, std::uint64_t seed) {
  return std::string(what) + " over " + std::to_string(draws) +
         " draws of the model from the large-sample distribution of the pilot's fit (seed " +
         std::to_string(seed) + ")";
}

void WriteInvalid(std::ostream& out, int invalid, int draws) {
  // The blank line belongs to the note, so with no invalid draw neither is printed.
  if (invalid == 0) return;
  out << "\n"
      << Wrapped(std::to_string(invalid) + " of the " + std::to_string(draws) +
                     " draws are not a valid model (a correlation that rounds to 0.999999 or "
                     "beyond in 32 bits, FPFs that round to 0, 1 or to each other) or have an "
                     "information matrix without an inverse, and are left out.",
                 79);
}

// The fixed part of a row, 23 + 13 + 6 + 7 = 49 characters, which is where ALPHA ends in both
// headings. A long test label pushes the rest right and keeps one blank after it, but resize would
// cut an alternative longer than 13 characters or a method longer than 6.
std::string RowLabel(const Test& test, Alternative alternative, Method method, double alpha) {
  std::string line = "  " + TestLabel(test);
  line.resize(std::max<std::size_t>(23, line.size() + 1), ' ');
  std::string alt = Name(alternative);
  alt.resize(13, ' ');
  std::string m = Name(method);
  m.resize(6, ' ');
  return line + alt + m + Column(ShortestText(alpha), 7);
}

}  // namespace

void WritePowerAssurance(std::ostream& out, Format format, const PlanContext& c,
                         const results::SharedRows<planning::PowerRow>& rows,
                         const simulation::PowerAssurance& a, std::uint64_t seed) {
  const results::ResultTable table =
      results::WithPowerAssurance(results::PowerTable(rows, MarginOf(c.design)), a);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  if (format == Format::kJson) {
    // The assurance is added to the plan's usual envelope before that is moved into the writer;
    // after the move the envelope must not be used.
    nlohmann::json envelope = Envelope(c);
    envelope["assurance"] = AssuranceJson(a.draws, a.invalidDraws, seed);
    return WriteJsonTable(out, std::move(envelope), table);
  }
  WritePowerResults(out, format, c, rows);
  out << "\n\nASSURANCE: THE MEAN POWER OVER THE PILOT'S UNCERTAINTY\n"
      << Wrapped(DrawsHeading("The mean power", a.draws, seed) +
                     ", with its Monte Carlo standard error.",
                 79)
      << "  TEST                 ALTERNATIVE  METHOD  ALPHA   NEGATIVE  POWER  ASSURANCE (SE)\n";
  // The cell a.rows[i] is read without a check of its own, so a.rows needs at least as many cells
  // as there are rows.
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const planning::PowerRow& r = (*rows)[i];
    out << RowLabel(r.test, r.alternative, r.method, r.alpha)
        << Padded(std::to_string(r.negativeCases), 11) << Padded(PowerField(r.power, r.method), 7)
        << AssuranceText(a.rows[i]) << "\n";
  }
  WriteInvalid(out, a.invalidDraws, a.draws);
}

void WriteSizeAssurance(std::ostream& out, Format format, const PlanContext& c,
                        const results::SharedRows<planning::SizeRow>& rows,
                        const std::vector<SimulatedCheck>& checks,
                        const simulation::SizeAssurance& a, std::uint64_t seed) {
  // The simulated checks go into the joined table as well, so CSV and JSON carry them beside the
  // assurance.
  const results::ResultTable table =
      results::WithSizeAssurance(results::SizeTable(rows, MarginOf(c.design), checks), a);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  if (format == Format::kJson) {
    nlohmann::json envelope = Envelope(c);
    envelope["search"] = kSearchNote;
    envelope["assurance"] = AssuranceJson(a.draws, a.invalidDraws, seed);
    return WriteJsonTable(out, std::move(envelope), table);
  }
  WriteSizeResults(out, format, c, rows, checks);
  out << "\n\nASSURANCE: THE REQUIRED SIZE OVER THE PILOT'S UNCERTAINTY\n"
      << Wrapped(DrawsHeading("The smallest study that reaches the target", a.draws, seed) +
                     ", and the mean power of the size found, with its Monte Carlo standard "
                     "error.",
                 79)
      << "                                                 NEGATIVE CASES OVER THE DRAWS"
         "         AT THE SIZE FOUND\n"
         "  TEST                 ALTERNATIVE  METHOD  ALPHA  TARGET   MEDIAN     80 %     90 %"
         "  NOT FOUND  ASSURANCE (SE)\n";
  // Gathered over all the rows, so that the explanation of NOT FOUND comes once, below the table,
  // and only if some row needs it.
  bool notFound = false;
  for (std::size_t i = 0; i < rows->size(); ++i) {
    const planning::SizeRow& r = (*rows)[i];
    const simulation::SizeDistributionCell& s = a.sizes[i];
    std::string line =
        RowLabel(r.test, r.alternative, r.method, r.alpha) + Column(ShortestText(r.target), 8);
    // The percentiles are taken over the draws whose size was found; with none there is no
    // percentile, and dashes of the same widths hold the columns.
    if (s.found > 0) {
      line += Padded(std::to_string(s.median), 9) + Padded(std::to_string(s.p80), 9) +
              Padded(std::to_string(s.p90), 9);
    } else {
      line += Padded("-", 9) + Padded("-", 9) + Padded("-", 9);
    }
    line += Padded(std::to_string(s.notFound), 11);
    notFound = notFound || s.notFound > 0;
    // The assurance here is the mean power at the size this row's own search found, so it depends
    // on that outcome and not on s.found: a row can show percentiles of the draws and still end in
    // a dash.
    if (r.result.outcome == planning::SizeResult::Outcome::kFound) {
      line += AssuranceText(a.power[i]);
    } else {
      line += "   -";
    }
    out << line << "\n";
  }
  // For example, with 150 of 1000 draws not found, the 90th percentile of the other 850 is about
  // the 765th smallest size, which is only the 76.5th percentile if the 150 count as larger than
  // any size found.
  if (notFound) {
    out << "\n"
        << Wrapped(
               "NOT FOUND counts the draws whose curves do not differ in the tested direction, "
               "or whose power does not reach the target within 1000000 actually negative "
               "cases: the percentiles are of the draws whose size was found, and a share of "
               "draws not found above 10 % makes the 90th percentile (and above 20 % the 80th) "
               "an understatement.",
               79);
  }
  WriteInvalid(out, a.invalidDraws, a.draws);
}

}  // namespace deruvive::output
