#include "run/parameter_entry.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "datafile/file_writer.h"
#include "datafile/saved_lines.h"
#include "run/input_line.h"
#include "run/run_records.h"
#include "run/the_console.h"

namespace deruvive {
namespace {

constexpr const char* kNoData = "   --- no data entered ---";
constexpr const char* kInvalidForm = "   --- invalid form of input data ---";
constexpr const char* kInvalidCategories = "   ---invalid form of input data ---";
constexpr const char* kInvalidTotal = "   --- invalid total number of input data ---";

using datafile::InAcceptedRange;
using datafile::ValueRange;

// One item's check: nullptr when the line is accepted (the values are then
// stored and `line` holds the item's line of the data file), else the message.
using Check = const char* (*)(RunParameters& p, InputLine& in, Condition condition,
                              std::string& line);

// Takes the next word and its value: nullptr, or the message for a missing
// word (`missing`) or a word that is no number.
const char* NextNumber(InputLine& in, float& value, const char* missing) {
  if (!NextWord(in)) return missing;
  const NumberWord number = ParseReal(in);
  if (number.unprintable) WriteCharacterNotFound(TheConsole(), *number.unprintable);
  if (!number.valid) return kInvalidForm;
  value = number.value;
  return nullptr;
}

bool NoFurtherWord(InputLine& in) {
  return !NextWord(in);
}

// The item's line of the data file into `line`, or the message of a line
// that cannot be saved so that it reads back; checked only when the values
// are being stored.
const char* Store(const datafile::SavedLine& saved, std::string& line) {
  if (!inputSource.storing) return nullptr;
  if (!saved.ok()) return kInvalidForm;
  line = saved.text;
  return nullptr;
}

const char* CheckPair(InputLine& in, float& first, float& second, ValueRange firstRange,
                      ValueRange secondRange) {
  if (const char* message = NextNumber(in, first, kNoData)) return message;
  if (const char* message = NextNumber(in, second, kInvalidTotal)) return message;
  if (!NoFurtherWord(in)) return kInvalidTotal;
  if (!InAcceptedRange(first, firstRange) || !InAcceptedRange(second, secondRange)) {
    return kInvalidForm;
  }
  return nullptr;
}

const char* CheckCurve(RunParameters& p, InputLine& in, Condition condition, std::string& line) {
  float a = 0.0f;
  float b = 0.0f;
  // 'A' has no bounds; 'B', a ratio of standard deviations, must be above 0.
  if (const char* message = CheckPair(in, a, b, ValueRange::kAny, ValueRange::kCurveB)) {
    return message;
  }
  if (const char* message = Store(datafile::CurveLine(a, b), line)) {
    return message;
  }
  (condition == Condition::kX ? p.aX : p.aY) = a;
  (condition == Condition::kX ? p.bX : p.bY) = b;
  return nullptr;
}

const char* CheckCorrelations(RunParameters& p, InputLine& in, Condition, std::string& line) {
  float negative = 0.0f;
  float positive = 0.0f;
  if (const char* message =
          CheckPair(in, negative, positive, ValueRange::kCorrelation, ValueRange::kCorrelation)) {
    return message;
  }
  if (const char* message = Store(datafile::CorrelationLine(negative, positive), line)) {
    return message;
  }
  p.rNegative = negative;
  p.rPositive = positive;
  return nullptr;
}

const char* CheckRatio(RunParameters& p, InputLine& in, Condition, std::string& line) {
  float ratio = 0.0f;
  if (const char* message = NextNumber(in, ratio, kNoData)) return message;
  if (!InAcceptedRange(ratio, ValueRange::kPositive)) return kInvalidForm;
  if (!NoFurtherWord(in)) return kInvalidTotal;
  if (const char* message = Store(datafile::RatioLine(ratio), line)) {
    return message;
  }
  p.ratio = ratio;
  p.ratioNotOne = ratio == 1.0f ? 0 : 1;
  return nullptr;
}

void SetCategories(RunParameters& p, Condition condition, int32_t k) {
  if (condition == Condition::kX) {
    SetCategoriesX(p, k);
  } else {
    SetCategoriesY(p, k);
  }
}

const char* CheckCategories(RunParameters& p, InputLine& in, Condition condition,
                            std::string& line) {
  float value = 0.0f;
  if (const char* message = NextNumber(in, value, kNoData)) return message;
  int32_t k = 0;
  for (int32_t whole = 3; whole <= kMaxCategories; ++whole) {
    if (value == static_cast<float>(whole)) k = whole;
  }
  if (k == 0) return kInvalidCategories;
  if (!NoFurtherWord(in)) return kInvalidTotal;
  SetCategories(p, condition, k);
  line = datafile::CategoryLine(k);
  return nullptr;
}

// The K - 1 FPFs, stored as they are read. They must increase strictly: each
// pair of neighbours bounds a category, so FPFs out of order would give a
// category of negative size, and two equal ones an empty category whose
// cutoff no data could determine.
const char* CheckFpfs(RunParameters& p, InputLine& in, Condition condition, std::string& line) {
  const int32_t k = condition == Condition::kX ? p.categoriesX : p.categoriesY;
  auto& fpf = condition == Condition::kX ? p.fpfX : p.fpfY;
  float previous = 0.0f;
  for (int32_t j = 2; j <= k; ++j) {
    float value = 0.0f;
    if (const char* message = NextNumber(in, value, kInvalidTotal)) return message;
    if (!InAcceptedRange(value, ValueRange::kFraction) || value <= previous) return kInvalidForm;
    fpf[static_cast<std::size_t>(j)] = value;
    previous = value;
  }
  if (!NoFurtherWord(in)) return kInvalidTotal;
  // fpf(2..k): every field must read back above the one before it.
  const std::span<const float> fpfs(fpf.data() + 2, static_cast<std::size_t>(k - 1));
  return Store(datafile::FpfLine(fpfs), line);
}

const char* ConditionName(Condition condition) {
  return condition == Condition::kX ? "X" : "Y";
}

void PromptCurve(const RunParameters&, Condition condition) {
  Console& console = TheConsole();
  if (condition == Condition::kX) {
    console.StartPage();
    console.WriteLine("             D E R U V I V E  (JUNE 1989 VERSION) :");
    console.WriteLine("");
    console.WriteLine("     P R E D I C T E D   S T A T I S T I C A L   P O W E R");
    console.WriteLine("                 F O R   R O C   A N A L Y S I S");
  } else {
    console.WriteLine("");
  }
  console.WriteLine(std::string("For condition ") + ConditionName(condition) + " --");
  console.WriteLine("  Enter 'A' value, one or more blanks, and 'B' value:");
}

void PromptCorrelations(const RunParameters&, Condition) {
  Console& console = TheConsole();
  console.WriteLine("");
  console.WriteLine("Enter a correlation coefficient ( > -1 and < +1 ) for the actually");
  console.WriteLine("NEGATIVE distribution, one or more blanks, and a correlation coefficient");
  console.WriteLine("( > -1 and < +1 ) for the actually POSITIVE distribution:");
}

void PromptRatio(const RunParameters&, Condition) {
  Console& console = TheConsole();
  console.WriteLine("Enter the ratio ( > 0 ) of the number of actually POSITIVE cases");
  console.WriteLine("to the number of actually NEGATIVE cases:");
}

void PromptCategories(const RunParameters&, Condition condition) {
  TheConsole().WriteLine(std::string("Enter total number of categories (3 to 10) for condition ") +
                         ConditionName(condition) + ":");
}

void PromptFpfs(const RunParameters& p, Condition condition) {
  const int32_t k = condition == Condition::kX ? p.categoriesX : p.categoriesY;
  Console& console = TheConsole();
  console.WriteLine("Enter " + std::to_string(k - 1) +
                    " false positive fractions >0 and <1 (on one line, separated by blanks,");
  console.WriteLine(std::string("in increasing order) for condition ") + ConditionName(condition) +
                    ":");
}

using Prompt = void (*)(const RunParameters& p, Condition condition);

class Entry {
 public:
  explicit Entry(RunParameters& parameters) : parameters_(parameters) {}
  InputStatus Run();

 private:
  // Reads, checks and stores one item, asking again after every failure.
  InputStatus Item(Prompt prompt, Check check, Condition condition);
  CardRead ReadLine();
  InputStatus EndOfInput(CardRead read) const;
  void CloseFiles();

  RunParameters& parameters_;
  InputLine line_;  // the line being read, and the words not yet taken
};

CardRead Entry::ReadLine() {
  if (inputSource.fromFile) return ReadCard(inputSource.inputFile, line_.text);
  return TheConsole().ReadLine(line_.text);
}

// The end of the input, or a line too long to read (kTooLong).
InputStatus Entry::EndOfInput(CardRead read) const {
  const std::string tooLong =
      "line longer than " + std::to_string(kLongestLine) + " characters - program terminated.";
  if (inputSource.fromFile) {
    const std::string file = "*** Input data file (" + inputSource.inputFileName + ")";
    if (read == CardRead::kTooLong) return InputStatus::EndOfInput(file + " holds a " + tooLong);
    return InputStatus::EndOfInput(file + " ended before all data were read - program terminated.");
  }
  if (read == CardRead::kTooLong) return InputStatus::EndOfInput("*** Keyboard input " + tooLong);
  return InputStatus::EndOfInput("*** End of keyboard input - program terminated.");
}

InputStatus Entry::Item(Prompt prompt, Check check, Condition condition) {
  for (;;) {
    if (!inputSource.fromFile) prompt(parameters_, condition);
    const CardRead read = ReadLine();
    if (read == CardRead::kEnd || read == CardRead::kTooLong) return EndOfInput(read);
    std::string line;
    // Text past column 80 would be lost from the values: the line is refused whole.
    const char* message =
        read == CardRead::kOverlong ? kInvalidForm : check(parameters_, line_, condition, line);
    if (message != nullptr) {
      TheConsole().WriteLine(message);
      continue;
    }
    if (!inputSource.storing) return InputStatus::Ok();
    const int error = datafile::WriteLine(inputSource.newFileDescriptor, line);
    if (error == 0) return InputStatus::Ok();
    return InputStatus::FileError("*** Cannot write file (" + inputSource.newFileName +
                                  "): " + std::strerror(error) + " - program terminated.");
  }
}

void Entry::CloseFiles() {
  if (inputSource.storing && inputSource.newFileDescriptor >= 0) {
    ::close(inputSource.newFileDescriptor);
    inputSource.newFileDescriptor = -1;
  }
  if (inputSource.fromFile) inputSource.inputFile.close();
}

InputStatus Entry::Run() {
  InputStatus status = Item(PromptCurve, CheckCurve, Condition::kX);
  if (status.ok()) status = Item(PromptCurve, CheckCurve, Condition::kY);
  if (status.ok()) status = Item(PromptCorrelations, CheckCorrelations, Condition::kX);
  if (status.ok()) status = Item(PromptRatio, CheckRatio, Condition::kX);
  if (status.ok() && !inputSource.fromFile) {
    TheConsole().WriteLine("User must provide FPFs to specify assumed operating points --");
  }
  for (const Condition condition : {Condition::kX, Condition::kY}) {
    if (status.ok()) status = Item(PromptCategories, CheckCategories, condition);
    if (status.ok()) status = Item(PromptFpfs, CheckFpfs, condition);
  }
  CloseFiles();
  return status;
}

}  // namespace

InputStatus EnterRunParameters(RunParameters& parameters) {
  Entry entry(parameters);
  return entry.Run();
}

}  // namespace deruvive
