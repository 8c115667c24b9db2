#include "web/command_call.h"

#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "model/plan_error.h"
#include "plan/command_run.h"
#include "plan/flag_reader.h"
#include "plan/flag_table.h"

namespace deruvive::web {
namespace {

using nlohmann::json;
constexpr int kBadInput = 2;

constexpr std::string_view kPrefix = "deruvive-plan: ";
constexpr std::string_view kWarning = "warning: ";
constexpr std::string_view kNote = "note: ";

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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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

CommandCall Refused(const std::string& message) {
  return {kBadInput, "", Diagnostics(kBadInput, {std::string(kPrefix) + message}), ""};
}

bool IsCommand(const std::string& command) {
  for (const std::string_view name : plan::kCommandNames) {
    if (name == command) return true;
  }
  return false;
}

// The flags of the JSON object: "file" as the command's argument, a string
// as the value of --NAME, true as a switch given.
bool FlagsOf(const json& object, plan::GivenFlags& flags, std::string& error) {
  for (const auto& [name, value] : object.items()) {
    if (name == "file") {
      if (!value.is_string()) {
        error = "file: must be the path of a file";
        return false;
      }
      flags.push_back({"", {value.get<std::string>()}});
    } else if (value.is_string()) {
      flags.push_back({name, {value.get<std::string>()}});
    } else if (value.is_boolean()) {
      if (value.get<bool>()) flags.push_back({name, {}});
    } else if (value.is_number()) {
      flags.push_back({name, {value.dump()}});
    } else if (!value.is_null()) {
      error = "--" + name + ": must be given as text";
      return false;
    }
  }
  return true;
}

// The text of the file that the command reads (its argument, or --pilot's),
// from `files`, into `embedding`; false when the page gave no such file.
bool TakeFile(const json& flags, const json& files, plan::Embedding& embedding,
              std::string& missing) {
  for (const char* flag : {"file", "pilot"}) {
    if (!flags.contains(flag) || !flags[flag].is_string()) continue;
    const std::string name = flags[flag].get<std::string>();
    if (!files.contains(name) || !files[name].is_string()) {
      missing = name;
      return false;
    }
    embedding.input = files[name].get<std::string>();
    if (std::string_view(flag) == "file") embedding.fileName = name;
    return true;
  }
  return true;
}

}  // namespace

CommandCall RunCommand(const std::string& command, const std::string& flagsJson,
                       const std::string& filesJson, const Progress& progress) {
  const json flags = json::parse(flagsJson, nullptr, false);
  if (flags.is_discarded() || !flags.is_object()) {
    return Refused("the flags must be a JSON object of flag names and values");
  }
  const json files = filesJson.empty() ? json::object() : json::parse(filesJson, nullptr, false);
  if (files.is_discarded() || !files.is_object()) {
    return Refused("the files must be a JSON object of file names and texts");
  }
  if (!IsCommand(command)) {
    return Refused("'" + command +
                   "' is not a command: use power, size, detectable, fit or simulate");
  }
  plan::GivenFlags given;
  if (std::string error; !FlagsOf(flags, given, error)) return Refused(error);
  plan::CommandOptions options;
  if (auto e = plan::ReadFlags(command, given, options)) return Refused(model::Describe(*e));
  plan::Embedding embedding;
  embedding.embedded = true;
  embedding.keepsSaved = true;
  if (progress) {
    embedding.progress = [&progress](std::int64_t done, std::int64_t total) {
      progress(static_cast<double>(done), static_cast<double>(total));
    };
  }
  if (std::string missing; !TakeFile(flags, files, embedding, missing)) {
    return Refused(missing + ": no such file was given with the flags");
  }
  std::ostringstream out;
  std::ostringstream err;
  const plan::EmbeddedRun run = plan::RunSubcommand(command, options, out, err, embedding);
  CommandCall call;
  call.status = run.status;
  call.output = out.str();
  call.diagnostics = Diagnostics(call.status, Lines(err.str()));
  if (run.status == 0 && run.saved) call.saved = *run.saved;
  return call;
}

}  // namespace deruvive::web
