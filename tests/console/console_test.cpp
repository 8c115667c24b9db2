#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <streambuf>
#include <string>

// Every allocation of the test program is counted, so that a test can show
// that reading a line of any length allocates nothing. ThreadSanitizer's
// runtime defines these operators itself, so there the count stays 0.
#if defined(__SANITIZE_THREAD__)
#define DERUVIVE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DERUVIVE_THREAD_SANITIZER 1
#endif
#endif

namespace {
std::size_t allocationCount = 0;
}  // namespace

#ifndef DERUVIVE_THREAD_SANITIZER
void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
#endif

namespace deruvive {
namespace {

std::string Text(const Card& card) {
  return std::string(card.begin(), card.end());
}

std::string Padded(const std::string& text) {
  return text + std::string(static_cast<std::size_t>(kLineColumns) - text.size(), ' ');
}

// An output with room for `room` characters, which then fails as a full disk does.
class FullDevice : public std::streambuf {
 public:
  explicit FullDevice(std::size_t room) : room_(room) {}
  const std::string& written() const { return written_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (written_.size() == room_) {
      errno = ENOSPC;
      return traits_type::eof();
    }
    written_ += traits_type::to_char_type(c);
    return c;
  }

 private:
  std::size_t room_;
  std::string written_;
};

// An output that buffers what is written and fails when it is flushed, as a
// pipe whose reader has gone does.
class BufferedDevice : public std::streambuf {
 public:
  BufferedDevice() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

 protected:
  int sync() override {
    errno = EPIPE;
    return -1;
  }

 private:
  std::array<char, 64> buffer_{};
};

// A line of `length` sevens, generated as it is read, then the line "next".
class LongLine : public std::streambuf {
 public:
  explicit LongLine(std::size_t length) : remaining_(length) {}

 protected:
  int_type underflow() override {
    std::size_t size = 0;
    if (remaining_ > 0) {
      size = std::min(remaining_, chunk_.size());
      std::fill_n(chunk_.begin(), size, '7');
      remaining_ -= size;
    } else if (!endDone_) {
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
  EXPECT_EQ(out.str(), "plain line\n\ffirst of a page\n\f\nvisible\n");
  EXPECT_TRUE(console.Flush());
  EXPECT_EQ(console.outputError(), 0);
}

TEST(Console, LinesAreEightyColumnsAndTextPastThemIsReported) {
  const std::string x80(80, 'x');
  struct Row {
    std::string line;  // as read, up to the line end
    CardRead read;
    std::string card;
  };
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
  LongLine source(kLongestLine);
  std::istream in(&source);
  Card card;
  const std::size_t before = allocationCount;
  EXPECT_EQ(ReadCard(in, card), CardRead::kOverlong);
  EXPECT_EQ(allocationCount, before);
  EXPECT_EQ(Text(card), std::string(80, '7'));
  ASSERT_EQ(ReadCard(in, card), CardRead::kLine);
  EXPECT_EQ(Text(card), Padded("next"));
}

// A line without end (/dev/zero) is not read for ever: reading stops at the
// first character past the longest line, which ends the input.
TEST(Console, LineLongerThanTheLongestStopsTheReadingThere) {
  LongLine source(std::size_t{1} << 30);
  std::istream in(&source);
  Card card;
  EXPECT_EQ(ReadCard(in, card), CardRead::kTooLong);
  EXPECT_EQ(Text(card), std::string(80, '7'));
  EXPECT_EQ(in.get(), '7');  // the rest of the line is left unread

  // The CR of a CR LF line end is no character of the line.
  std::istringstream crlf(std::string(kLongestLine, ' ') + "\r\n" +
                          std::string(kLongestLine + 1, ' ') + "\n");
  EXPECT_EQ(ReadCard(crlf, card), CardRead::kLine);
  EXPECT_EQ(ReadCard(crlf, card), CardRead::kTooLong);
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

TEST(Console, FailedOutputIsRememberedAndNoQuestionIsWaitedFor) {
  std::istringstream in("answer\n");
  FullDevice device(10);
  std::ostream out(&device);
  Console console;
  console.Bind(in, out);
  console.WriteLine("prompt");
  console.WriteLine("a longer line than there is room for");
  EXPECT_EQ(console.outputError(), ENOSPC);
  console.WriteLine("more");
  EXPECT_EQ(device.written(), "prompt\na l");
  EXPECT_FALSE(console.Flush());
  Card card;
  EXPECT_EQ(console.ReadLine(card), CardRead::kEnd);
  EXPECT_EQ(in.tellg(), 0);  // the answer was not read

  std::ostringstream errors;
  EXPECT_FALSE(FinishOutput(console, errors, "deruvive"));
  EXPECT_EQ(errors.str(), std::string("deruvive: cannot write to standard output: ") +
                              std::strerror(ENOSPC) + "\n");

  // A console bound afresh starts with no failure.
  std::ostringstream good;
  console.Bind(in, good);
  console.WriteLine("shown");
  std::ostringstream none;
  EXPECT_TRUE(FinishOutput(console, none, "deruvive"));
  EXPECT_EQ(none.str(), "");
  EXPECT_EQ(good.str(), "shown\n");
}

TEST(Console, FailureThatShowsOnlyAtTheFlushIsAFailure) {
  BufferedDevice device;
  std::ostream out(&device);
  std::istringstream in("answer\n");
  Console console;
  console.Bind(in, out);
  console.WriteLine("prompt");
  EXPECT_EQ(console.outputError(), 0);  // still in the buffer
  Card card;
  EXPECT_EQ(console.ReadLine(card), CardRead::kEnd);
  EXPECT_EQ(console.outputError(), EPIPE);
  std::ostringstream errors;
  EXPECT_FALSE(FinishOutput(console, errors, "deruvive"));
  EXPECT_EQ(errors.str(), std::string("deruvive: cannot write to standard output: ") +
                              std::strerror(EPIPE) + "\n");
}

}  // namespace
}  // namespace deruvive
