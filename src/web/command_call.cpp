#include "web/command_call.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/plan_command.h"

namespace deruvive::web {
namespace {

using nlohmann::json;
constexpr int kBadInput = 2;

constexpr std::string_view kPrefix = "deruvive-plan: ";
constexpr std::string_view kWarning = "warning: ";
constexpr std::string_view kNote = "note: ";
constexpr std::string_view kProgress = "simulating [";

// The progress of "\rsimulating [###...] 40 of 200 studies, 0:03 left ",
// which the simulation draws when standard error is a terminal (as it is in
// the page's module): to `progress`, and out of the diagnostics.
void ReportProgress(std::string_view segment, const Progress& progress) {
  const std::size_t bar = segment.find("] ");
  if (bar == std::string_view::npos) return;
  std::istringstream in(std::string(segment.substr(bar + 2)));
  double done = 0;
  double total = 0;
  std::string of;
  if (in >> done >> of >> total && of == "of" && progress) progress(done, total);
}

// Standard error of the command: its lines kept, each progress line passed
// on as it is drawn (the bar flushes after each drawing).
class ErrorBuffer : public std::stringbuf {
 public:
  explicit ErrorBuffer(Progress progress) : progress_(std::move(progress)) {}
  std::vector<std::string> Lines() {
    Take();
    if (!partial_.empty()) lines_.push_back(partial_);
    return lines_;
  }

 protected:
  int sync() override {
    Take();
    return 0;
  }

 private:
  // Splits what was written into lines; of each line, its last piece after a
  // carriage return is what a terminal would show.
  void Take() {
    const std::string text = str();
    str("");
    for (const char c : text) {
      if (c == '\n') {
        lines_.push_back(partial_);
        partial_.clear();
      } else if (c == '\r') {
        EndPiece();
      } else {
        partial_ += c;
      }
    }
    if (partial_.rfind(kProgress, 0) == 0) EndPiece();
  }
  void EndPiece() {
    if (partial_.rfind(kProgress, 0) == 0) ReportProgress(partial_, progress_);
    partial_.clear();
  }

  Progress progress_;
  std::vector<std::string> lines_;
  std::string partial_;
};

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// {"flag": "--alpha", "message": "..."} of "--alpha: 'x' is not a number";
// an error of no flag (a file line, the model) has the flag "".
json ErrorOf(std::string_view line) {
  std::string_view flag;
  std::string_view message = line;
  if (StartsWith(line, "--")) {
    const std::size_t colon = line.find(": ");
    if (colon != std::string_view::npos) {
      flag = line.substr(0, colon);
      message = line.substr(colon + 2);
    }
  }
  return {{"flag", std::string(flag)}, {"message", std::string(message)}};
}

// What the command wrote on standard error, sorted. JSON results carry their
// warnings in the results instead ("warnings"), where their caller, who
// parses the results anyway, takes them: parsing a large plan's JSON once
// more here took longer than planning and writing it.
std::string Diagnostics(int status, const std::vector<std::string>& lines) {
  json diagnostics = {{"status", status},
                      {"error", nullptr},
                      {"warnings", json::array()},
                      {"notes", json::array()}};
  std::vector<std::string_view> messages;
  for (const std::string& line : lines) {
    std::string_view text = line;
    if (text.find_first_not_of(' ') == std::string_view::npos) continue;
    if (StartsWith(text, kPrefix)) text.remove_prefix(kPrefix.size());
    messages.push_back(text);
  }
  if (status != 0 && !messages.empty()) {
    diagnostics["error"] = ErrorOf(messages.back());
    messages.pop_back();
  }
  for (std::string_view text : messages) {
    if (StartsWith(text, kWarning)) {
      diagnostics["warnings"].push_back(std::string(text.substr(kWarning.size())));
    } else if (StartsWith(text, kNote)) {
      diagnostics["notes"].push_back(std::string(text.substr(kNote.size())));
    } else {
      diagnostics["notes"].push_back(std::string(text));
    }
  }
  return diagnostics.dump();
}

// The command line of `command` and `flags`: "file" first, as the command's
// argument, then each flag as --name=value (so that a value such as
// "-0.2,0.3" is never taken for a flag), or --name alone for true.
bool Arguments(const std::string& command, const json& flags, std::vector<std::string>& args,
               std::string& error) {
  args = {"deruvive-plan", command};
  if (flags.contains("file")) {
    if (!flags["file"].is_string()) {
      error = "file: must be the path of a file";
      return false;
    }
    args.push_back(flags["file"].get<std::string>());
  }
  for (const auto& [name, value] : flags.items()) {
    if (name == "file") continue;
    if (value.is_string()) {
      args.push_back("--" + name + "=" + value.get<std::string>());
    } else if (value.is_boolean()) {
      if (value.get<bool>()) args.push_back("--" + name);
    } else if (value.is_number()) {
      args.push_back("--" + name + "=" + value.dump());
    } else if (!value.is_null()) {
      error = "--" + name + ": must be given as text";
      return false;
    }
  }
  return true;
}

CommandCall Refused(const std::string& message) {
  return {kBadInput, "", Diagnostics(kBadInput, {std::string(kPrefix) + message})};
}

}  // namespace

CommandCall RunCommand(const std::string& command, const std::string& flagsJson,
                       const Progress& progress) {
  const json flags = json::parse(flagsJson, nullptr, false);
  if (flags.is_discarded() || !flags.is_object()) {
    return Refused("the flags must be a JSON object of flag names and values");
  }
  std::vector<std::string> args;
  if (std::string error; !Arguments(command, flags, args, error)) return Refused(error);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  ErrorBuffer errors(progress);
  std::ostream err(&errors);
  CommandCall call;
  call.status = plan::RunPlanCommand(static_cast<int>(args.size()), argv.data(), out, err);
  call.output = out.str();
  call.diagnostics = Diagnostics(call.status, errors.Lines());
  return call;
}

}  // namespace deruvive::web
