// The page's call of the planning command, run natively: a JSON object of
// flags gives the command's own results and exit status, and its standard
// error comes back sorted, each message the command's.
#include "web/command_call.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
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
Direct RunDirect(std::vector<std::string> args) {
  args.insert(args.begin(), "deruvive-plan");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out;
  std::ostringstream err;
  const int status = plan::RunPlanCommand(static_cast<int>(args.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

const char* const kStudy = DERUVIVE_SOURCE_DIR "/examples/STUDY1.DAT";

TEST(RunCommand, GivesTheCommandsBytesAndStatus) {
  struct Case {
    const char* command;
    json flags;
    std::vector<std::string> args;
  };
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
    const CommandCall call = RunCommand(c.command, c.flags.dump(), nullptr);
    const Direct direct = RunDirect(c.args);
    EXPECT_EQ(call.status, direct.status);
    EXPECT_EQ(call.output, direct.out);
    EXPECT_EQ(json::parse(call.diagnostics)["status"], direct.status);
  }
}

TEST(RunCommand, NamesTheFlagOfAnErrorInTheCommandsWords) {
  const CommandCall call =
      RunCommand("power", json{{"file", kStudy}, {"alpha", "0.x"}}.dump(), nullptr);
  const Direct direct = RunDirect({"power", kStudy, "--alpha", "0.x"});
  ASSERT_EQ(call.status, 2);
  EXPECT_EQ(call.output, "");
  const json d = json::parse(call.diagnostics);
  EXPECT_EQ(d["error"]["flag"], "--alpha");
  EXPECT_EQ("deruvive-plan: --alpha: " + d["error"]["message"].get<std::string>() + "\n",
            direct.err);
}

TEST(RunCommand, SortsWarningsAndNotesFromTheText) {
  const json flags = {{"auc-x", "0.85"},     {"auc-y", "0.80"},     {"r", "0.4,0.5"},
                      {"prevalence", "0.3"}, {"categories-x", "5"}, {"categories-y", "4"},
                      {"sizes", "25"}};
  const CommandCall call = RunCommand("power", flags.dump(), nullptr);
  ASSERT_EQ(call.status, 0);
  const json d = json::parse(call.diagnostics);
  EXPECT_TRUE(d["error"].is_null());
  ASSERT_EQ(d["notes"].size(), 2U);
  EXPECT_NE(d["notes"][0].get<std::string>().find("--categories-x 5: "), std::string::npos);
  ASSERT_EQ(d["warnings"].size(), 1U);
  EXPECT_NE(d["warnings"][0].get<std::string>().find("may be optimistic"), std::string::npos);
  // JSON results carry the same sentences inside, and leave them out of
  // the diagnostics (the caller has the results parsed already).
  json asJson = flags;
  asJson["format"] = "json";
  const CommandCall inJson = RunCommand("power", asJson.dump(), nullptr);
  EXPECT_EQ(json::parse(inJson.output)["warnings"], d["warnings"]);
  EXPECT_TRUE(json::parse(inJson.diagnostics)["warnings"].empty());
}

TEST(RunCommand, RefusesFlagsThatAreNotAnObjectOfValues) {
  for (const char* flags : {"[1,2]", "{\"alpha\": [0.05]}", "not json", "{\"file\": 3}"}) {
    SCOPED_TRACE(flags);
    const CommandCall call = RunCommand("power", flags, nullptr);
    EXPECT_EQ(call.status, 2);
    EXPECT_EQ(call.output, "");
    EXPECT_FALSE(json::parse(call.diagnostics)["error"]["message"].get<std::string>().empty());
  }
}

}  // namespace
}  // namespace deruvive::web
