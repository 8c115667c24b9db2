/*
 * Writes the sentences that tell a user when large-sample power figures may be optimistic, and
 * ends each with a simulate command to check them. One entry point has
 * planning::FindOptimisticSizes pick out the doubtful sizes of a planned study; the other takes a
 * verdict on a pilot that its caller has worked out. Both hand the verdict to the same code for
 * the reasons, then join the study's words, the sizes and the tests into a command line quoted for
 * the shell. No value means there is nothing to warn of.
 */
#include "plan/large_sample_warning.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace deruvive::plan {
namespace {

using planning::LargeSampleVerdict;

// Above this the parts of the unusable fraction (each a chance, summed)
// stand for nearly every study.
constexpr double kNearlyAll = 0.95;
// Eight sizes are still written out one by one; a ninth turns the list into a count and its two
// ends.
constexpr std::size_t kListedSizes = 8;

const char* Kind(CaseKind k) {
  return k == CaseKind::kNegative ? "actually negative" : "actually positive";
}

// Rounds to the nearest whole per cent, halves away from zero: 0.125 gives "13 %".
std::string Percent(double fraction) {
  return std::to_string(static_cast<int>(std::lround(100.0 * fraction))) + " %";
}

// 32.1 %: to tenths, so that a value just past a limit in whole per cents
// does not print as the limit.
std::string PercentToTenths(double fraction) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f %%", 100.0 * fraction);
  return text;
}

// Three decimals with no 0 before the point, as the report prints a correlation.
std::string Correlation(double r) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", r);
  std::string s = text;
  // 0.85 prints as ".850" and -0.85 as "-.850"; 0.9996 rounds to "1.000" first and so keeps its
  // digit before the point.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

// Why so many studies could not be fitted: the larger part.
std::string Cause(const LargeSampleVerdict& v) {
  // A tie counts as the correlation's. ThinPilotWarning repeats this comparison to choose its
  // detail, so the two must change together.
  if (v.correlationAtBound >= v.shortScaleMiss) {
    return std::string("X and Y would rank the ") + Kind(v.correlationKind) +
           " cases alike and their correlation would run to " +
           (v.correlationSign > 0 ? "+1" : "-1");
  }
  // The index counts from 0 and the message from 1: index 2 is "category 3".
  return std::string("the ") + Kind(v.missKind) + " cases would miss category " +
         std::to_string(v.missCategoryIndex + 1) + " of the 3 of " + Name(v.missCondition);
}

// What keeps the formulas from holding at a size: the studies that could not
// be fitted, and how far from normal the estimate of B would be.
std::string Reasons(const LargeSampleVerdict& v, const std::string& studies) {
  // Either part may be left out, and the text is empty if neither limit is reached. The unusable
  // fraction counts from its limit on, the error of B only past its own, as the words "more than"
  // say.
  std::string text;
  if (v.unusable >= planning::kMostUnusableStudies) {
    text = (v.unusable >= kNearlyAll ? "nearly all " + studies
                                     : "about " + Percent(v.unusable) + " of " + studies) +
           " could not be fitted (" + Cause(v) + ")";
  }
  if (v.bRelativeError > planning::kLargestBRelativeError) {
    if (!text.empty()) text += ", and ";
    text += std::string("the standard error of B of ") + Name(v.bCondition) + " would be " +
            PercentToTenths(v.bRelativeError) + " of B (more than the " +
            Percent(planning::kLargestBRelativeError) + " up to which simulation agreed)";
  }
  return text;
}

// "25", "25 and 50", "25, 50 and 75", or "12 sizes from 5 to 60".
std::string SizeList(const std::vector<int>& sizes) {
  if (sizes.size() > kListedSizes) {
    return std::to_string(sizes.size()) + " sizes from " + std::to_string(sizes.front()) + " to " +
           std::to_string(sizes.back());
  }
  std::string text;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // For 25, 50 and 75 the second size gets ", " before it and the last " and ".
    if (i > 0) text += i + 1 == sizes.size() ? " and " : ", ";
    text += std::to_string(sizes[i]);
  }
  return text;
}

// The sizes as --sizes reads them, each run of three or more evenly spaced
// sizes as FROM:TO:STEP: "6:52:1", "25,50,100".
std::string Joined(const std::vector<int>& sizes) {
  // Takes the longest evenly spaced run from each position: 10,20,30,50 gives "10:30:10,50", while
  // 25,50,100 has steps of 25 and 50 and stays a plain list. AppendRange accepts only upward
  // ranges with a step of 1 or more, so the sizes should rise without repeats.
  std::string text;
  for (std::size_t i = 0; i < sizes.size();) {
    std::size_t end = i + 1;
    // Two sizes always have an even step, so a run is looked for only if a third size follows.
    if (i + 2 < sizes.size()) {
      const int step = sizes[i + 1] - sizes[i];
      while (end + 1 < sizes.size() && sizes[end + 1] - sizes[end] == step) ++end;
    }
    if (!text.empty()) text += ",";
    if (end - i >= 2) {
      text += std::to_string(sizes[i]) + ":" + std::to_string(sizes[end]) + ":" +
              std::to_string(sizes[i + 1] - sizes[i]);
      // The run's last size is already printed as TO, so the next item starts after it.
      i = end + 1;
    } else {
      text += std::to_string(sizes[i]);
      ++i;
    }
  }
  return text;
}

std::string SimulateCommand(const std::vector<std::string>& study, const std::vector<int>& sizes,
                            const std::vector<std::string>& testWords) {
  // The sizes need no quoting, since Joined writes only digits, commas and colons for them.
  std::string command = "deruvive-plan simulate";
  for (const std::string& word : study) command += " " + ShellWord(word);
  command += " --sizes " + Joined(sizes);
  for (const std::string& word : testWords) command += " " + ShellWord(word);
  return command;
}

std::vector<std::string> StudyWords(const StudyFlags& s) {
  // After TakePilot these words hold the whole pilot, its --categories-x and --categories-y
  // included. TakePilot clears the study's own two values, so the calls below do not give the
  // flags a second time.
  std::vector<std::string> words = s.pilotWords;
  if (!s.file.empty()) words.push_back(s.file);
  const auto add = [&](const char* flag, const std::optional<std::string>& value) {
    if (!value) return;
    words.emplace_back(flag);
    words.push_back(*value);
  };
  add("--x", s.curveX);
  add("--y", s.curveY);
  add("--r", s.correlations);
  add("--ratio", s.ratio);
  add("--fpf-x", s.fpfX);
  add("--fpf-y", s.fpfY);
  add("--auc-x", s.areaX);
  add("--b-x", s.bX);
  add("--auc-y", s.areaY);
  add("--b-y", s.bY);
  add("--prevalence", s.prevalence);
  add("--categories-x", s.categoriesX);
  add("--categories-y", s.categoriesY);
  return words;
}

// The tests, and the FPFs, alphas and alternative where they are not the
// defaults the simulation would take anyway; the names, when given.
std::vector<std::string> TestWords(const Options& o) {
  // The defaults are read from a fresh Options, so a changed default needs no change here.
  const Options defaults;
  std::vector<std::string> words{"--tests", o.tests};
  // A search within the text is enough, as "tpf" and "all" occur in no other test name:
  // "bivariate,tpf" and "all" both match.
  const bool withTpf =
      o.tests.find("tpf") != std::string::npos || o.tests.find("all") != std::string::npos;
  if (withTpf && o.tpfFpfs != defaults.tpfFpfs) words.insert(words.end(), {"--tpf-fpf", o.tpfFpfs});
  if (o.alphas != defaults.alphas) words.insert(words.end(), {"--alpha", o.alphas});
  if (o.names) words.insert(words.end(), {"--names", *o.names});
  if (o.alternative != defaults.alternative) {
    words.insert(words.end(), {"--alternative", o.alternative});
  }
  if (!o.margin.empty()) words.insert(words.end(), {"--margin", o.margin});
  return words;
}

// The ranges are spelled out so that the locale has no say. Bytes beyond ASCII do not match, and a
// word with an accented letter is quoted.
bool SafeInShell(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

}  // namespace

std::string ShellWord(const std::string& word) {
  // An empty word must become '' or the shell would drop it, and the flag before it would take the
  // next word as its value.
  bool safe = !word.empty();
  bool control = false;
  for (const char c : word) {
    safe = safe && SafeInShell(c);
    // Where char is signed, a UTF-8 byte such as 0xc3 is negative and would pass for a control
    // character without this cast.
    const auto byte = static_cast<unsigned char>(c);
    control = control || byte < 0x20 || byte == 0x7f;
  }
  if (safe) return word;
  if (control) {
    std::string quoted = "$'";
    for (const char c : word) {
      const auto byte = static_cast<unsigned char>(c);
      // Inside $'...' a quote would end the word and a backslash would start an escape, so both
      // are written in hexadecimal too: a tab becomes \x09, a quote \x27.
      if (byte < 0x20 || byte == 0x7f || c == '\'' || c == '\\') {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(byte));
        quoted += escape;
      } else {
        quoted += c;
      }
    }
    return quoted + "'";
  }
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::optional<std::string> SmallStudyWarning(const Options& grid, const model::Model& model,
                                             Method method, const std::vector<int>& negativeCases) {
  const planning::OptimisticSizes flagged =
      planning::FindOptimisticSizes(model, method, negativeCases);
  if (flagged.negativeCases.empty()) return std::nullopt;
  // Takes the last flagged size as the largest, which relies on the sizes being in rising order.
  // The reasons given are for that size alone, even when several are listed.
  const int largest = flagged.negativeCases.back();
  const bool one = flagged.negativeCases.size() == 1;
  std::string text =
      one ? "the predicted power at " + std::to_string(largest) + " actually negative and " +
                std::to_string(flagged.largestPositiveCases) +
                " actually positive cases may be optimistic: "
          : "the predicted powers at " + SizeList(flagged.negativeCases) +
                " actually negative cases may be optimistic: at " + std::to_string(largest) +
                " (with " + std::to_string(flagged.largestPositiveCases) +
                " actually positive), the largest of them, ";
  text += Reasons(flagged.largest, "such studies");
  text += "; check by simulation: " +
          SimulateCommand(StudyWords(grid.study), flagged.negativeCases, TestWords(grid));
  return text;
}

std::optional<std::string> ThinPilotWarning(const PilotCheck& pilot) {
  const LargeSampleVerdict& v = pilot.verdict;
  if (!v.optimistic) return std::nullopt;
  std::string text = "the pilot's " + std::to_string(pilot.negativeCases) +
                     " actually negative and " + std::to_string(pilot.positiveCases) +
                     " actually positive cases are few for the large-sample method: ";
  text += Reasons(v, "studies of its size");
  // The same limit as in Reasons, so the pilot's own figure follows only when the text before it
  // has named a cause.
  if (v.unusable >= planning::kMostUnusableStudies) {
    if (v.correlationAtBound >= v.shortScaleMiss) {
      // Shows the fitted correlation of the same kind of cases that Cause named.
      text +=
          "; the fitted correlation of the " + std::string(Kind(v.correlationKind)) + " cases is " +
          Correlation(v.correlationKind == CaseKind::kNegative ? pilot.rNegative : pilot.rPositive);
    } else {
      text += "; category " + std::to_string(v.missCategoryIndex + 1) + " of " +
              Name(v.missCondition) + " holds " + std::to_string(pilot.observedInMissed) + " " +
              Kind(v.missKind) + (pilot.observedInMissed == 1 ? " case" : " cases") +
              " of the pilot";
    }
  }
  // The simulation is asked for at a single size, the pilot's own number of actually negative
  // cases.
  text +=
      ". The fit's standard errors, intervals and tests, and the power of plans made from "
      "it, may be optimistic; check by simulation: " +
      SimulateCommand(pilot.study, {pilot.negativeCases}, pilot.testWords);
  return text;
}

}  // namespace deruvive::plan
