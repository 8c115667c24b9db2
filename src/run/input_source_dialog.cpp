#include "run/input_source_dialog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "run/input_line.h"
#include "run/run_records.h"
#include "run/the_console.h"

namespace deruvive {
namespace {

constexpr std::size_t kNameColumns = 12;  // 8 characters, a point and 3 characters

enum class State {
  kRestart,
  kAskPrevious,
  kAskInputName,
  kAskStoring,
  kAskNewName,
  kAskOverwrite,
  kDone
};

// An answer is the first character of the line's first word.
enum class Answer { kNone, kYes, kNo, kQuit, kRestart, kOther };

Answer ClassifyAnswer(InputLine& line) {
  if (!NextWord(line)) return Answer::kNone;
  switch (line.word[0]) {
    case 'Y':
    case 'y':
      return Answer::kYes;
    case 'N':
    case 'n':
      return Answer::kNo;
    case 'Q':
    case 'q':
      return Answer::kQuit;
    case 'R':
    case 'r':
      return Answer::kRestart;
    default:
      return Answer::kOther;
  }
}

// The end of the keyboard input, or a line too long to read (kTooLong).
InputStatus EndOfKeyboard(CardRead read) {
  if (read == CardRead::kTooLong) {
    return InputStatus::EndOfInput("*** Keyboard input line longer than " +
                                   std::to_string(kLongestLine) +
                                   " characters - program terminated.");
  }
  return InputStatus::EndOfInput("*** End of keyboard input - program terminated.");
}

bool Ends(CardRead read) {
  return read == CardRead::kEnd || read == CardRead::kTooLong;
}

// The name as the messages show it: 12 columns, blank-padded.
std::string Shown(const std::string& name) {
  return name + std::string(kNameColumns - name.size(), ' ');
}

std::string FileError(const char* what, const std::string& name, int error) {
  return std::string("*** Cannot ") + what + " file (" + name + "): " + std::strerror(error) +
         " - program terminated.";
}

// Something that `name` leads to, through any symbolic links.
bool Exists(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0;
}

// Any directory entry under `name`, a dangling symbolic link included: the
// exclusive creation would fail on it, so it is offered for overwriting.
bool Taken(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::lstat(name.c_str(), &info) == 0;
}

// A control character (a NUL among them) would make the file opened differ
// from the name shown, or be invisible in it.
bool HasControlCharacter(const std::string& name) {
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) return true;
  }
  return false;
}

// Each state prints its prompt, reads one line and names the next state, or
// ends the dialog with its outcome.
class Dialog {
 public:
  explicit Dialog(int32_t& quitFlag) : quitFlag_(quitFlag) {}
  InputStatus Run();

 private:
  State Restart();
  State AskPrevious();
  State AskInputName();
  State AskStoring();
  State AskNewName();
  State AskOverwrite();

  bool ReadAnswer(Answer& answer);
  // How reading a file name ended: a name, a line refused as a name, or the end.
  enum class NameRead { kName, kRefused, kEnd };
  NameRead ReadName(std::string& name);
  void Invalid(Answer answer);
  State Finish(InputStatus status);
  State OpenInputFile();
  State CreateNewFile();

  int32_t& quitFlag_;
  Console& console_ = TheConsole();
  std::string name_;
  InputLine line_;                       // the answer being read
  CardRead lastRead_ = CardRead::kLine;  // how the last line read ended
  InputStatus outcome_;
};

// Only the first word's first character counts, so text past column 80 does
// not matter, unless the first word itself lies beyond it.
bool Dialog::ReadAnswer(Answer& answer) {
  const CardRead read = console_.ReadLine(line_.text);
  lastRead_ = read;
  if (Ends(read)) return false;
  answer = ClassifyAnswer(line_);
  if (answer == Answer::kNone && read == CardRead::kOverlong) answer = Answer::kOther;
  return true;
}

// Leading blanks are dropped, then the first 12 characters count, without
// their trailing blanks. A name that would run past column 80 into text that
// was not kept, or that holds a control character, is refused.
Dialog::NameRead Dialog::ReadName(std::string& name) {
  Card card;
  const CardRead read = console_.ReadLine(card);
  lastRead_ = read;
  if (Ends(read)) return NameRead::kEnd;
  const std::string line(card.begin(), card.end());
  const std::size_t first = line.find_first_not_of(' ');
  if (read == CardRead::kOverlong &&
      (first == std::string::npos || first + kNameColumns > line.size())) {
    return NameRead::kRefused;
  }
  name = first == std::string::npos ? "" : line.substr(first, kNameColumns);
  name.erase(name.find_last_not_of(' ') + 1);
  return HasControlCharacter(name) ? NameRead::kRefused : NameRead::kName;
}

void Dialog::Invalid(Answer answer) {
  console_.WriteLine(answer == Answer::kNone ? "   --- no data entered ---"
                                             : "   --- invalid input ---");
}

State Dialog::Finish(InputStatus status) {
  outcome_ = std::move(status);
  return State::kDone;
}

State Dialog::Restart() {
  inputSource.fromFile = false;
  inputSource.storing = false;
  console_.StartPage();
  return State::kAskPrevious;
}

State Dialog::AskPrevious() {
  console_.WriteLine(
      "Do you want to use data from a previously created input file for the next run?");
  console_.WriteLine("(Y/N, or Q to quit)");
  Answer answer = Answer::kNone;
  if (!ReadAnswer(answer)) return Finish(EndOfKeyboard(lastRead_));
  switch (answer) {
    case Answer::kYes:
      return State::kAskInputName;
    case Answer::kNo:
      return State::kAskStoring;
    case Answer::kQuit:
      quitFlag_ = 1;
      return Finish(InputStatus::Ok());
    default:
      Invalid(answer);
      return State::kAskPrevious;
  }
}

State Dialog::AskInputName() {
  console_.WriteLine("enter INPUT file name:");
  const NameRead read = ReadName(name_);
  if (read == NameRead::kEnd) return Finish(EndOfKeyboard(lastRead_));
  if (read == NameRead::kRefused) {
    Invalid(Answer::kOther);
    return State::kAskInputName;
  }
  if (!Exists(name_)) {
    console_.WriteLine("The input file (" + Shown(name_) +
                       ") CANNOT be found in your current subdirectory!");
    return State::kAskInputName;
  }
  return OpenInputFile();
}

State Dialog::AskStoring() {
  console_.WriteLine("Do you want to create a file to store the data you will input?");
  console_.WriteLine("(Y/N, or R to restart)");
  Answer answer = Answer::kNone;
  if (!ReadAnswer(answer)) return Finish(EndOfKeyboard(lastRead_));
  switch (answer) {
    case Answer::kRestart:
      return State::kRestart;
    case Answer::kYes:
      return State::kAskNewName;
    case Answer::kNo:
      return Finish(InputStatus::Ok());
    default:
      Invalid(answer);
      return State::kAskStoring;
  }
}

State Dialog::AskNewName() {
  console_.WriteLine("Assign a name for this input data file:");
  console_.WriteLine(" (Filename must take the form FILENAME.EXTENSION, where FILENAME is 1 to 8");
  console_.WriteLine(" characters, EXTENSION is 1 to 3 characters, and all characters must be");
  console_.WriteLine(" alphanumeric. No blanks are allowed in the filename.)");
  const NameRead read = ReadName(name_);
  if (read == NameRead::kEnd) return Finish(EndOfKeyboard(lastRead_));
  if (read == NameRead::kRefused) {
    Invalid(Answer::kOther);
    return State::kAskNewName;
  }
  if (name_.empty()) return State::kAskNewName;  // names no file: ask again
  return Taken(name_) ? State::kAskOverwrite : CreateNewFile();
}

State Dialog::AskOverwrite() {
  console_.WriteLine("The file name (" + Shown(name_) +
                     ")already exists, do you want to OVERWRITE it?");
  console_.WriteLine("(Y/N, or R to restart).  If you enter 'Y', the old file will be overwritten");
  console_.WriteLine("and lost!!!");
  Answer answer = Answer::kNone;
  if (!ReadAnswer(answer)) return Finish(EndOfKeyboard(lastRead_));
  switch (answer) {
    case Answer::kRestart:
      return State::kRestart;
    case Answer::kNo:
      return State::kAskNewName;
    case Answer::kYes:
      // A symbolic link is removed itself; what it points to is left alone.
      if (::unlink(name_.c_str()) != 0) {
        return Finish(InputStatus::FileError(FileError("delete", name_, errno)));
      }
      return CreateNewFile();
    default:
      Invalid(answer);
      return State::kAskOverwrite;
  }
}

State Dialog::OpenInputFile() {
  struct stat info {};
  if (::stat(name_.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return Finish(InputStatus::FileError(FileError("open", name_, EISDIR)));
  }
  inputSource.inputFile.clear();
  inputSource.inputFile.open(name_);
  if (!inputSource.inputFile.is_open()) {
    return Finish(InputStatus::FileError(FileError("open", name_, errno)));
  }
  inputSource.inputFileName = name_;
  inputSource.fromFile = true;
  return Finish(InputStatus::Ok());
}

// The creation is exclusive: it fails rather than replace a file that has
// appeared since the name was checked, and never follows a symbolic link.
State Dialog::CreateNewFile() {
  const int fd = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Finish(InputStatus::FileError(FileError("create", name_, errno)));
  inputSource.newFileDescriptor = fd;
  inputSource.newFileName = name_;
  inputSource.storing = true;
  return Finish(InputStatus::Ok());
}

InputStatus Dialog::Run() {
  State state = State::kRestart;
  while (state != State::kDone) {
    switch (state) {
      case State::kRestart:
        state = Restart();
        break;
      case State::kAskPrevious:
        state = AskPrevious();
        break;
      case State::kAskInputName:
        state = AskInputName();
        break;
      case State::kAskStoring:
        state = AskStoring();
        break;
      case State::kAskNewName:
        state = AskNewName();
        break;
      case State::kAskOverwrite:
        state = AskOverwrite();
        break;
      case State::kDone:
        break;
    }
  }
  return outcome_;
}

}  // namespace

InputStatus ChooseInputSource(int32_t& quitFlag) {
  Dialog dialog(quitFlag);
  return dialog.Run();
}

}  // namespace deruvive
