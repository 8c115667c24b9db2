#include "console/console.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>

namespace deruvive {
namespace {

// The columns of one line as they are read: the first 80 are kept, the rest
// only looked at.
class CardFiller {
 public:
  explicit CardFiller(Card& card) : card_(card) { card_.fill(' '); }
  // False once the line has passed kLongestLine characters.
  bool Put(char c) {
    if (length_ < card_.size()) {
      card_[length_] = c;
    } else if (IsTextPastLastColumn(length_, c)) {
      overlong_ = true;
    }
    return IsWithinLongestLine(++length_);
  }
  CardRead Result() const { return overlong_ ? CardRead::kOverlong : CardRead::kLine; }

 private:
  Card& card_;
  std::size_t length_ = 0;  // the characters of the line so far: the column of the next one
  bool overlong_ = false;
};

}  // namespace

// Read through the stream buffer one character at a time: the CR is held
// back until the next character shows whether it ends the line.
CardRead ReadCard(std::istream& in, Card& card) {
  CardFiller filler(card);
  if (!in.good()) return CardRead::kEnd;
  std::streambuf& buffer = *in.rdbuf();
  using Traits = std::streambuf::traits_type;
  bool anyCharacter = false;
  bool heldReturn = false;
  for (;;) {
    const Traits::int_type next = buffer.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) {
      in.setstate(anyCharacter ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
      return anyCharacter ? filler.Result() : CardRead::kEnd;
    }
    anyCharacter = true;
    const char c = Traits::to_char_type(next);
    if (c == '\n') return filler.Result();
    if (heldReturn && !filler.Put('\r')) return CardRead::kTooLong;
    heldReturn = c == '\r';
    if (!heldReturn && !filler.Put(c)) return CardRead::kTooLong;
  }
}

Console::Console() : in_(&std::cin), out_(&std::cout) {}

void Console::Bind(std::istream& in, std::ostream& out) {
  in_ = &in;
  out_ = &out;
  outputError_ = 0;
}

// errno is cleared first, so that the error noted is the one the failing
// write left, not an older one; a stream that fails without setting errno
// counts as an input/output error.
template <typename Write>
void Console::Guarded(Write write) {
  errno = 0;
  write();
  if (outputError_ == 0 && out_->fail()) outputError_ = errno != 0 ? errno : EIO;
}

void Console::WriteRecord(std::string_view record) {
  Guarded([&] {
    if (!record.empty() && record.front() == '1') out_->put('\f');
    if (!record.empty()) record.remove_prefix(1);
    // Unformatted output: a record is written as it stands.
    out_->write(record.data(), static_cast<std::streamsize>(record.size()));
    out_->put('\n');
  });
}

void Console::WriteLine(std::string_view visible) {
  Guarded([&] { *out_ << visible << '\n'; });
}

void Console::StartPage() {
  WriteRecord("1");
}

CardRead Console::ReadLine(Card& card) {
  if (!Flush()) return CardRead::kEnd;
  return ReadCard(*in_, card);
}

bool Console::Flush() {
  Guarded([&] { out_->flush(); });
  return outputError_ == 0;
}

std::string LostOutputMessage(std::string_view program, int error) {
  return std::string(program) + ": cannot write to standard output: " + std::strerror(error);
}

bool FinishOutput(Console& console, std::ostream& errors, std::string_view program) {
  if (console.Flush()) return true;
  errors << LostOutputMessage(program, console.outputError()) << '\n';
  errors.flush();
  return false;
}

}  // namespace deruvive
