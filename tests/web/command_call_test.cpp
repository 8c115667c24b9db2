// The page's call of the planning command, run natively: a JSON object of
// flags and the texts of the files they name give the command's own results
// and exit status, and its standard error comes back sorted, each message
// the command's.
#include "web/command_call.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "plan/plan_command.h"

namespace deruvive::web {
namespace {

using nlohmann::json;

// The command run as a program would run it, for comparison.
struct Direct {
  int status = 0;
  std::string out;
  std::string err;
};
// The arguments are taken by value because argv needs writable characters that outlive the call.
// The program's name has to go in before the pointers are collected, since the insertion moves the
// strings.
Direct RunDirect(std::vector<std::string> args) {
  args.insert(args.begin(), "deruvive-plan");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  // argv ends with a null pointer that the count leaves out, as for main; the reserve above makes
  // room for it.
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  const int status = plan::RunPlanCommand(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

const char* const kStudy = DERUVIVE_SOURCE_DIR "/examples/STUDY1.DAT";
const char* const kPilot = DERUVIVE_SOURCE_DIR "/examples/pilot.csv";

// Binary mode keeps line endings as they are, so the text handed to RunCommand has the same bytes
// as the file on disk. A file that can't be opened gives an empty string, not an error.
std::string TextOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The files of the examples, as the page gives them.
std::string Files() {
  // Each key is the full path that the flags also use, so one name serves the direct run, which
  // opens the file, and RunCommand, which finds its text here.
  return json{{kStudy, TextOf(kStudy)}, {kPilot, TextOf(kPilot)}}.dump();
}

TEST(RunCommand, GivesTheCommandsBytesAndStatus) {
  struct Case {
    const char* command;
    json flags;
    std::vector<std::string> args;
  };
  // Each case states one call twice, as JSON flags and as arguments. "file" becomes the positional
  // argument, true a flag without a value, and null leaves the flag out: "names" has no
  // counterpart in args. The json type sorts its keys, so the flags don't arrive in the order of
  // the arguments.
  const std::vector<Case> cases = {
      {"power",
       {{"file", kStudy}, {"sizes", "50,100"}, {"method", "both"}, {"format", "csv"}},
       {"power", kStudy, "--sizes", "50,100", "--method", "both", "--format", "csv"}},
      // A value that begins with a minus sign is still the flag's value.
      {"power",
       {{"x", "1.5,0.8"},
        {"y", "1.2,1.1"},
        {"r", "-0.2,0.5"},
        {"ratio", "1"},
        {"fpf-x", "0.1,0.3"},
        {"fpf-y", "0.2,0.5"},
        {"sizes", "40"},
        {"large", true},
        {"names", nullptr}},
       {"power", "--x", "1.5,0.8", "--y", "1.2,1.1", "--r", "-0.2,0.5", "--ratio", "1", "--fpf-x",
        "0.1,0.3", "--fpf-y", "0.2,0.5", "--sizes", "40", "--large"}},
      {"size",
       {{"file", kStudy}, {"power", "0.9"}, {"format", "json"}},
       {"size", kStudy, "--power", "0.9", "--format", "json"}},
      {"power", {{"file", kStudy}, {"alpha", "2"}}, {"power", kStudy, "--alpha", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.dump());
    const CommandCall call = RunCommand(c.command, c.flags.dump(), Files(), nullptr);
    // Expected values come from this run, not from constants, so a case may end in any status as
    // long as both ways agree on it.
    const Direct direct = RunDirect(c.args);
    EXPECT_EQ(call.status, direct.status);
    EXPECT_EQ(call.output, direct.out);
    EXPECT_EQ(json::parse(call.diagnostics)["status"], direct.status);
  }
}

TEST(RunCommand, NamesTheFlagOfAnErrorInTheCommandsWords) {
  const CommandCall call =
      RunCommand("power", json{{"file", kStudy}, {"alpha", "0.x"}}.dump(), Files(), nullptr);
  const Direct direct = RunDirect({"power", kStudy, "--alpha", "0.x"});
  ASSERT_EQ(call.status, 2);
  EXPECT_EQ(call.output, "");
  const json d = json::parse(call.diagnostics);
  EXPECT_EQ(d["error"]["flag"], "--alpha");
  // The diagnostics hold the message without the program's name and the flag. Putting both back,
  // with the newline, must give the whole of standard error, which also shows that nothing else
  // was written there.
  EXPECT_EQ("deruvive-plan: --alpha: " + d["error"]["message"].get<std::string>() + "\n",
            direct.err);
}

TEST(RunCommand, SortsWarningsAndNotesFromTheText) {
  const json flags = {{"auc-x", "0.85"},     {"auc-y", "0.80"},     {"r", "0.4,0.5"},
                      {"prevalence", "0.3"}, {"categories-x", "5"}, {"categories-y", "4"},
                      {"sizes", "25"}};
  // No file is named by these flags, so the object of files can be empty.
  const CommandCall call = RunCommand("power", flags.dump(), "{}", nullptr);
  ASSERT_EQ(call.status, 0);
  const json d = json::parse(call.diagnostics);
  EXPECT_TRUE(d["error"].is_null());
  // The counts are asserted before the elements are read, because indexing a const json array past
  // its end is undefined.
  ASSERT_EQ(d["notes"].size(), 2U);
  EXPECT_NE(d["notes"][0].get<std::string>().find("--categories-x 5: "), std::string::npos);
  ASSERT_EQ(d["warnings"].size(), 1U);
  EXPECT_NE(d["warnings"][0].get<std::string>().find("may be optimistic"), std::string::npos);
  // JSON results carry the same sentences inside, and leave them out of
  // the diagnostics (the caller has the results parsed already).
  json asJson = flags;
  asJson["format"] = "json";
  const CommandCall inJson = RunCommand("power", asJson.dump(), "{}", nullptr);
  EXPECT_EQ(json::parse(inJson.output)["warnings"], d["warnings"]);
  EXPECT_TRUE(json::parse(inJson.diagnostics)["warnings"].empty());
}

TEST(RunCommand, RefusesFlagsThatAreNotAnObjectOfValues) {
  // In turn: a list in place of the object, a list as a flag's value, text that doesn't parse, and
  // a number where the other tests give text. Each must come back as status 2 with diagnostics
  // that still parse, not as an exception.
  for (const char* flags : {"[1,2]", "{\"alpha\": [0.05]}", "not json", "{\"file\": 3}"}) {
    SCOPED_TRACE(flags);
    const CommandCall call = RunCommand("power", flags, "{}", nullptr);
    EXPECT_EQ(call.status, 2);
    EXPECT_EQ(call.output, "");
    EXPECT_FALSE(json::parse(call.diagnostics)["error"]["message"].get<std::string>().empty());
  }
}

TEST(RunCommand, ReadsTheGivenFilesAndGivesTheSavedOneBack) {
  // The process id keeps test runs at the same time from writing to one file.
  const std::filesystem::path saved =
      std::filesystem::temp_directory_path() / ("command_call_test_" + std::to_string(::getpid()));
  const Direct direct = RunDirect({"fit", kPilot, "--save", saved.string(), "--format", "csv"});
  ASSERT_EQ(direct.status, 0);
  // The text is read before the file is removed; it is what the call below must return in saved.
  const std::string written = TextOf(saved.string());
  std::filesystem::remove(saved);
  const CommandCall call =
      RunCommand("fit", json{{"file", kPilot}, {"save", "/fitted.dat"}, {"format", "csv"}}.dump(),
                 Files(), nullptr);
  ASSERT_EQ(call.status, 0);
  EXPECT_EQ(call.saved, written);
  // The path given to "save" is only a name here: the text comes back in the result and nothing is
  // written to disk.
  EXPECT_FALSE(std::filesystem::exists("/fitted.dat"));
  // --pilot's file is read from the given texts too.
  const CommandCall planned =
      RunCommand("power", json{{"pilot", kPilot}, {"sizes", "50"}, {"format", "csv"}}.dump(),
                 Files(), nullptr);
  EXPECT_EQ(planned.output,
            RunDirect({"power", "--pilot", kPilot, "--sizes", "50", "--format", "csv"}).out);
  // A file the page did not give is refused, and named.
  const CommandCall missing =
      RunCommand("power", json{{"file", "/none.dat"}}.dump(), "{}", nullptr);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(
      json::parse(missing.diagnostics)["error"]["message"].get<std::string>().find("/none.dat"),
      std::string::npos);
}

TEST(RunCommand, TellsTheProgressOfASimulation) {
  // Starting at -1 lets a first report of 0 pass the check. The check accepts a repeated count but
  // not a falling one.
  double lastDone = -1;
  double lastTotal = 0;
  const CommandCall call = RunCommand(
      "simulate",
      json{{"file", kStudy}, {"sizes", "30"}, {"replicates", "20"}, {"threads", "1"}}.dump(),
      Files(), [&](double done, double total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
      });
  ASSERT_EQ(call.status, 0);
  // One size with 20 replicates makes a total of 20, and the last report must reach it.
  EXPECT_EQ(lastTotal, 20.0);
  EXPECT_EQ(lastDone, 20.0);
}

}  // namespace
}  // namespace deruvive::web
