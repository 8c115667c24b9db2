/*
 * Confines the program runs of one process to a private directory: the first call makes it and
 * moves the process there, and later calls only empty it. An exit handler deletes it.
 */
#include "fuzz_workspace.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "run/run_driver.h"
#include "run/the_console.h"

namespace deruvive::fuzz {

namespace {

std::filesystem::path workDirectory;

void RemoveWorkDirectory() {
  std::error_code ignored;
  // With an error_code a failed removal does not throw, which in an exit handler would end in
  // std::terminate.
  std::filesystem::remove_all(workDirectory, ignored);
}

}  // namespace

void EnterCleanDirectory() {
  static const std::filesystem::path dir = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "deruvive-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    std::filesystem::current_path(pattern);
    workDirectory = pattern;
    std::atexit(RemoveWorkDirectory);
    return workDirectory;
  }();
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::filesystem::remove_all(entry.path());
  }
}

ProgramEnd RunWithKeyboard(const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  TheConsole().Bind(in, out);
  return RunProgram();
}

}  // namespace deruvive::fuzz
