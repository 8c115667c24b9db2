// The JSON results written row by row read exactly as the whole document
// dumped at once would: the same members, order, indentation and escapes.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "output/plan_text.h"

namespace deruvive::output {
namespace {

nlohmann::json Row(std::size_t i) {
  return {{"index", i},
          {"label", "row " + std::to_string(i)},
          {"values", {0.5, nullptr, 1}},
          {"nested", {{"b", 2}, {"a", nlohmann::json::array()}}}};
}

TEST(WriteJsonWithRows, ReadsAsTheWholeDocumentDumpedAtOnce) {
  // Envelopes whose strings look like the results member, hold a newline
  // or bytes that are not UTF-8, and keys on both sides of "results".
  const std::array<nlohmann::json, 3> kEnvelopes{
      nlohmann::json{{"command", "power"}, {"warnings", nlohmann::json::array()}},
      nlohmann::json{{"source", "a\n  \"results\": []\nb"}, {"zeta", {{"results", 1}}}},
      nlohmann::json{{"source", std::string("bad \xff\xfe name")}, {"version", "1"}}};
  for (const nlohmann::json& envelope : kEnvelopes) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                   " with " + std::to_string(count) + " rows");
      nlohmann::json whole = envelope;
      whole["results"] = nlohmann::json::array();
      for (std::size_t i = 0; i < count; ++i) whole["results"].push_back(Row(i));
      std::ostringstream streamed;
      WriteJsonWithRows(streamed, envelope, count, Row);
      EXPECT_EQ(streamed.str(), JsonText(whole));
    }
  }
}

}  // namespace
}  // namespace deruvive::output
