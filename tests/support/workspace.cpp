#include "support/workspace.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace deruvive::e2e {
namespace {

// Built in place: GCC 12 at -O3 warns falsely (-Wrestrict) of "'" + text.
std::string Quoted(const std::filesystem::path& path) {
  std::string quoted = path.string();
  quoted.insert(quoted.begin(), '\'');
  quoted.push_back('\'');
  return quoted;
}

}  // namespace

Workspace::Workspace() {
  std::string pattern = (std::filesystem::temp_directory_path() / "deruvive-e2e-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Workspace::~Workspace() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Outcome Workspace::Run(const std::string& typed) const {
  Write(".typed", typed);
  const std::string command =
      "cd " + Quoted(dir_) + " && " + Quoted(DERUVIVE_BINARY) + " < .typed > .output 2> .errors";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.output = Read(".output");
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::filesystem::remove(dir_ / ".typed");
  std::filesystem::remove(dir_ / ".output");
  std::filesystem::remove(dir_ / ".errors");
  return outcome;
}

std::string Workspace::Read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void Workspace::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << contents;
}

bool Workspace::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace deruvive::e2e
