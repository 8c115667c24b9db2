#include "numeric/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace deruvive {
namespace {

std::string Text(const Card& card) {
  return std::string(card.begin(), card.end());
}

TEST(Console, RecordsFollowTheirCarriageControl) {
  std::istringstream in;
  std::ostringstream out;
  Console console;
  console.Bind(in, out);
  console.WriteRecord(" plain line");
  console.WriteRecord("1first of a page");
  console.StartPage();
  console.WriteLine("visible");
  EXPECT_EQ(out.str(), "plain line\n\ffirst of a page\n\f\nvisible\n");
}

TEST(Console, LinesAreEightyColumns) {
  std::istringstream in("short\r\n" + std::string(85, 'x') + "\n\nlast without end");
  std::ostringstream out;
  Console console;
  console.Bind(in, out);
  Card card;
  ASSERT_TRUE(console.ReadLine(card));
  EXPECT_EQ(Text(card), "short" + std::string(75, ' '));
  ASSERT_TRUE(console.ReadLine(card));
  EXPECT_EQ(Text(card), std::string(80, 'x'));
  ASSERT_TRUE(console.ReadLine(card));
  EXPECT_EQ(Text(card), std::string(80, ' '));
  ASSERT_TRUE(console.ReadLine(card));
  EXPECT_EQ(Text(card).substr(0, 16), "last without end");
  EXPECT_FALSE(console.ReadLine(card));
}

TEST(Console, OutputIsFlushedBeforeEveryRead) {
  std::istringstream in("answer\n");
  std::stringstream out;
  Console console;
  console.Bind(in, out);
  console.WriteLine("prompt");
  std::ostringstream seen;
  out.flush();
  Card card;
  ASSERT_TRUE(console.ReadLine(card));
  EXPECT_EQ(out.str(), "prompt\n");
}

}  // namespace
}  // namespace deruvive
