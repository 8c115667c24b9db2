/*
 * Builds the ordered list of folders, picks the first that holds a wanted regular file, and words
 * the same list for the message when none does.
 */
#include "output/plot/plot_folders.h"

#include <system_error>

namespace deruvive::plot {

namespace fs = std::filesystem;

std::vector<fs::path> PlotFolders() {
  std::vector<fs::path> folders;
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    folders.push_back(program.parent_path());
    folders.push_back((program.parent_path() / DERUVIVE_PLOT_RELATIVE_DIR).lexically_normal());
  }
  folders.emplace_back(DERUVIVE_PLOT_INSTALLED_DIR);
  return folders;
}

std::optional<fs::path> FindInFolders(const std::vector<fs::path>& folders, std::string_view name) {
  for (const fs::path& folder : folders) {
    // The error code keeps the test from throwing: a folder that is missing or unreadable counts
    // as no match and the search goes on.
    std::error_code error;
    fs::path candidate = folder / name;
    if (fs::is_regular_file(candidate, error)) return candidate;
  }
  return std::nullopt;
}

std::string FolderList(const std::vector<fs::path>& folders) {
  std::string list;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) list += i + 1 == folders.size() ? " nor " : ", ";
    list += folders[i].string();
  }
  return list;
}

}  // namespace deruvive::plot
