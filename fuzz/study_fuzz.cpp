// Reads an arbitrary study as the planning commands do: an input data file
// and the flags that override its lines. The input is the file's bytes, then
// optionally a line "@@" and one flag a line, "NAME VALUE" with NAME one of
// x, y, r, ratio, fpf-x, fpf-y (an input that starts with "@@" gives no
// file). Checks that a study that reads is valid by the evaluation's own
// rules and gives the planner whole numbers of cases, that a message is one
// line, that the file's lines read as the same values when they are given as
// flags instead, and that flags for every line make the file's values
// irrelevant.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evaluation/evaluation.h"
#include "fuzz_check.h"
#include "fuzz_workspace.h"
#include "model/model.h"
#include "plan/study_input.h"

namespace deruvive::fuzz {
namespace {

using plan::StudyFlags;
using StudyInput = model::Result<model::Model>;

constexpr const char* kPath = "STUDY.DAT";
constexpr std::size_t kColumns = 80;

struct Case {
  std::optional<std::string> file;
  StudyFlags flags;
};

std::optional<std::string>* FlagNamed(StudyFlags& flags, std::string_view name) {
  if (name == "x") return &flags.curveX;
  if (name == "y") return &flags.curveY;
  if (name == "r") return &flags.correlations;
  if (name == "ratio") return &flags.ratio;
  if (name == "fpf-x") return &flags.fpfX;
  if (name == "fpf-y") return &flags.fpfY;
  return nullptr;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

Case Split(std::string_view input) {
  Case c;
  std::string_view flagText;
  if (input.rfind("@@\n", 0) == 0) {
    flagText = input.substr(3);
  } else if (const std::size_t mark = input.find("\n@@\n"); mark != std::string_view::npos) {
    c.file = std::string(input.substr(0, mark + 1));
    flagText = input.substr(mark + 4);
  } else {
    c.file = std::string(input);
  }
  for (const std::string_view line : Lines(flagText)) {
    const std::size_t blank = line.find(' ');
    std::optional<std::string>* flag = FlagNamed(c.flags, line.substr(0, blank));
    if (flag == nullptr) continue;
    *flag = blank == std::string_view::npos ? "" : std::string(line.substr(blank + 1));
  }
  return c;
}

StudyInput Read(const std::optional<std::string>& file, StudyFlags flags) {
  if (file) {
    EnterCleanDirectory();
    std::ofstream(kPath, std::ios::binary)
        .write(file->data(), static_cast<std::streamsize>(file->size()));
    flags.file = kPath;
  }
  return plan::ReadStudy(flags);
}

bool Same(const model::Model& a, const model::Model& b) {
  return a.x().a == b.x().a && a.x().b == b.x().b && a.y().a == b.y().a && a.y().b == b.y().b &&
         a.rNegative() == b.rNegative() && a.rPositive() == b.rPositive() &&
         a.ratio() == b.ratio() && a.fpfX() == b.fpfX() && a.fpfY() == b.fpfY();
}

// The study the planner forms from each size it takes, by either method: its
// positive cases n x ratio rounded (the exact method's ratio, the decimal
// typed, is within a float's rounding of the stored one), a fault and no
// count beyond what an int holds, never a negative number.
void CheckCaseNumbers(const model::Model& m) {
  for (const Method method : {Method::kApprox, Method::kExact}) {
    for (const int n : {1, 25, 500, 1000000}) {
      const model::StudySize study = model::StudyOf(m, method, n);
      const double expected = static_cast<double>(n) * static_cast<double>(m.ratio());
      Require(study.negativeCases == n, "a study has the negative cases asked for");
      Require(study.positiveCases >= 0, "a study has no negative number of positive cases");
      if (study.fault == model::StudyFault::kTooManyCases) {
        Require(study.positiveCases == 0 && expected > 2147483647.0 * (1.0 - 0x1p-23),
                "only more cases than an int holds are too many");
        continue;
      }
      Require(std::fabs(static_cast<double>(study.positiveCases) - expected) <=
                  0.5 + expected * 0x1p-23,
              "the positive cases are the negative cases times the ratio");
    }
  }
}

void CheckResult(const StudyInput& study) {
  if (!study.ok()) {
    Require(model::Describe(study.error()).find('\n') == std::string::npos,
            "a message is one line");
    return;
  }
  Require(model::Evaluate(study.value()).problem.ok(), "a study that reads is valid");
  CheckCaseNumbers(study.value());
}

// The blank-separated words of the first 80 columns, comma-joined as a flag takes them.
std::string AsFlag(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = line.substr(0, kColumns);
  std::string flag;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    if (!flag.empty()) flag.push_back(',');
    flag.append(line.substr(at, end - at));
    at = end;
  }
  return flag;
}

// A file that reads: each line ends within 80 columns, and its lines given
// as flags read as the same study.
void CheckFileAsFlags(const std::string& file, const StudyInput& study) {
  const std::vector<std::string_view> lines = Lines(file);
  Require(lines.size() >= 8, "a file that reads has 8 lines");
  for (std::size_t i = 0; i < 8; ++i) {
    std::string_view line = lines[i];
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Require(line.size() <= kColumns || line.find_first_not_of(' ', kColumns) == line.npos,
            "a file that reads holds nothing beyond column 80");
  }
  StudyFlags flags;
  flags.curveX = AsFlag(lines[0]);
  flags.curveY = AsFlag(lines[1]);
  flags.correlations = AsFlag(lines[2]);
  flags.ratio = AsFlag(lines[3]);
  flags.fpfX = AsFlag(lines[5]);
  flags.fpfY = AsFlag(lines[7]);
  const StudyInput asFlags = Read(std::nullopt, flags);
  Require(asFlags.ok(), "the lines of a file that reads read as flags");
  Require(Same(asFlags.value(), study.value()), "file lines and flags read the same values");
}

bool EveryLineFlagged(const StudyFlags& f) {
  return f.curveX && f.curveY && f.correlations && f.ratio && f.fpfX && f.fpfY;
}

}  // namespace
}  // namespace deruvive::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace deruvive;
  const fuzz::Case c = fuzz::Split(std::string_view(reinterpret_cast<const char*>(data), size));
  const fuzz::StudyInput study = fuzz::Read(c.file, c.flags);
  fuzz::CheckResult(study);
  if (!c.file) return 0;
  if (study.ok() && !c.flags.curveX && !c.flags.curveY && !c.flags.correlations && !c.flags.ratio &&
      !c.flags.fpfX && !c.flags.fpfY) {
    fuzz::CheckFileAsFlags(*c.file, study);
  }
  if (fuzz::EveryLineFlagged(c.flags)) {
    const fuzz::StudyInput flagsAlone = fuzz::Read(std::nullopt, c.flags);
    if (study.ok()) {
      fuzz::Require(flagsAlone.ok() && fuzz::Same(study.value(), flagsAlone.value()),
                    "flags for every line override the whole file");
    } else if (flagsAlone.ok()) {
      fuzz::Require(model::Describe(study.error()).rfind(fuzz::kPath, 0) == 0,
                    "with flags for every line only the file's own form can fail");
    }
  }
  return 0;
}
