/*
 * Checks card input and carriage-controlled output against in-memory streams. Expected cards are
 * written as plain text and filled with blanks to the card width, so each comparison covers the
 * blank columns too. The allocation functions of the whole program are replaced to feed one
 * counter, and a stream that generates millions of characters on demand lets a test compare that
 * counter before and after a single read.
 */
#include "numeric/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

// Every allocation of the test program is counted, so that a test can show
// that reading a line of any length allocates nothing.
namespace {
// Only goes up, so a test takes its value before and after the code it measures and compares the
// two.
std::size_t allocationCount = 0;
}  // namespace

void* operator new(std::size_t size) {
  ++allocationCount;
  // malloc(0) may return null, which would look like exhausted memory here, so an empty request
  // asks for one byte.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// Must release with free, because the operator new above takes its blocks from malloc; the sized
// form below is replaced for the same reason.
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}

namespace deruvive {
namespace {

std::string Text(const Card& card) {
  return std::string(card.begin(), card.end());
}

// The text must not be longer than kLineColumns: the subtraction is unsigned and would wrap to a
// huge count.
std::string Padded(const std::string& text) {
  return text + std::string(static_cast<std::size_t>(kLineColumns) - text.size(), ' ');
}

// A line of `length` sevens, generated as it is read, then the line "next".
class LongLine : public std::streambuf {
 public:
  explicit LongLine(std::size_t length) : remaining_(length) {}

 protected:
  // Refills one fixed buffer: up to 4096 sevens at a time, then the end text once, then end of
  // file. A length of 1 << 22 takes 1024 full chunks.
  int_type underflow() override {
    std::size_t size = 0;
    if (remaining_ > 0) {
      size = std::min(remaining_, chunk_.size());
      std::fill_n(chunk_.begin(), size, '7');
      remaining_ -= size;
    } else if (!endDone_) {
      // Runs inside the read whose allocations are counted, so this text has to stay short enough
      // for the string's own internal buffer.
      const std::string end = "\nnext\n";
      size = end.copy(chunk_.data(), end.size());
      endDone_ = true;
    } else {
      return traits_type::eof();
    }
    setg(chunk_.data(), chunk_.data(), chunk_.data() + size);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  std::size_t remaining_;
  bool endDone_ = false;
  std::array<char, 4096> chunk_{};
};

TEST(Console, RecordsFollowTheirCarriageControl) {
  std::istringstream in;
  std::ostringstream out;
  Console console;
  console.Bind(in, out);
  console.WriteRecord(" plain line");
  console.WriteRecord("1first of a page");
  console.StartPage();
  console.WriteLine("visible");
  // The first character of a record is control and not text: a blank gives a plain line, '1' puts
  // a form feed in front. StartPage alone gives a form feed and a line end.
  EXPECT_EQ(out.str(), "plain line\n\ffirst of a page\n\f\nvisible\n");
}

TEST(Console, LinesAreEightyColumnsAndTextPastThemIsReported) {
  const std::string x80(80, 'x');
  struct Row {
    std::string line;  // as read, up to the line end
    CardRead read;
    std::string card;
  };
  // Blanks and a closing CR past column 80 are harmless; other characters there make the line
  // overlong. In the row with "2.75", the first 78 columns are "1 2" and blanks, so "2." fills
  // columns 79 and 80 and "75" is cut off.
  const std::array<Row, 12> rows{{
      {"short\r", CardRead::kLine, Padded("short")},
      {"", CardRead::kLine, Padded("")},
      {"\r", CardRead::kLine, Padded("")},
      {x80, CardRead::kLine, x80},
      {x80 + "\r", CardRead::kLine, x80},
      {x80 + "      ", CardRead::kLine, x80},
      {x80 + "   \r", CardRead::kLine, x80},
      {"1 2" + std::string(75, ' ') + "2.75", CardRead::kOverlong,
       "1 2" + std::string(75, ' ') + "2."},
      {std::string(100, ' ') + "y", CardRead::kOverlong, Padded("")},
      {x80 + "\t", CardRead::kOverlong, x80},
      {x80 + "\r ", CardRead::kOverlong, x80},  // a CR that does not end the line
      {x80 + std::string(1, '\0'), CardRead::kOverlong, x80},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE("line of " + std::to_string(row.line.size()) + " characters");
    std::istringstream in(row.line + "\n");
    Card card;
    EXPECT_EQ(ReadCard(in, card), row.read);
    EXPECT_EQ(Text(card), row.card);
    // Finding the end here shows that the rest of an overlong line was consumed with it and not
    // handed out as another card.
    EXPECT_EQ(ReadCard(in, card), CardRead::kEnd);
  }
}

TEST(Console, LastLineWithoutLineEndThenTheEnd) {
  std::istringstream in("first\nlast without end\r");
  Card card;
  ASSERT_EQ(ReadCard(in, card), CardRead::kLine);
  ASSERT_EQ(ReadCard(in, card), CardRead::kLine);
  EXPECT_EQ(Text(card), Padded("last without end"));
  EXPECT_EQ(ReadCard(in, card), CardRead::kEnd);
  EXPECT_EQ(ReadCard(in, card), CardRead::kEnd);
}

TEST(Console, LongLineIsReadToItsEndWithoutAllocating) {
  LongLine source(std::size_t{1} << 22);
  std::istream in(&source);
  Card card;
  // Taken after the source and the stream are built, so that their own allocations stay out of the
  // comparison.
  const std::size_t before = allocationCount;
  EXPECT_EQ(ReadCard(in, card), CardRead::kOverlong);
  EXPECT_EQ(allocationCount, before);
  EXPECT_EQ(Text(card), std::string(80, '7'));
  ASSERT_EQ(ReadCard(in, card), CardRead::kLine);
  EXPECT_EQ(Text(card), Padded("next"));
}

TEST(Console, OutputIsFlushedBeforeEveryRead) {
  std::istringstream in("answer\n");
  std::stringstream out;
  Console console;
  console.Bind(in, out);
  console.WriteLine("prompt");
  Card card;
  ASSERT_EQ(console.ReadLine(card), CardRead::kLine);
  EXPECT_EQ(out.str(), "prompt\n");
}

}  // namespace
}  // namespace deruvive
