/*
 * Console keeps pointers to one input and one output stream, which reading and writing share until
 * Bind swaps both.
 */
#include "numeric/console.h"

#include <iostream>
#include <istream>
#include <ostream>
#include <string>

namespace deruvive {

bool ReadCard(std::istream& in, Card& card) {
  std::string line;
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // Blanks go in first, so a short line leaves no text from an earlier read.
  card.fill(' ');
  const std::size_t kept = line.size() < card.size() ? line.size() : card.size();
  line.copy(card.data(), kept);
  return true;
}

Console::Console() : in_(&std::cin), out_(&std::cout) {}

void Console::Bind(std::istream& in, std::ostream& out) {
  // Only addresses are kept, so both streams must outlive their use here.
  in_ = &in;
  out_ = &out;
}

void Console::WriteRecord(std::string_view record) {
  if (!record.empty() && record.front() == '1') out_->put('\f');
  // Whatever the first character is, it is never printed: "1AB" gives a form feed, then AB.
  if (!record.empty()) record.remove_prefix(1);
  // Unformatted output: a record is written as it stands.
  out_->write(record.data(), static_cast<std::streamsize>(record.size()));
  out_->put('\n');
}

void Console::WriteLine(std::string_view visible) {
  *out_ << visible << '\n';
}

void Console::StartPage() {
  WriteRecord("1");
}

bool Console::ReadLine(Card& card) {
  out_->flush();
  return ReadCard(*in_, card);
}

void Console::Flush() {
  out_->flush();
}

Console& TheConsole() {
  // Built on the first call; later calls share its binding.
  static Console console;
  return console;
}

}  // namespace deruvive
