// Where the plotting module (and the program that loads it, for a
// statically linked deruvive-plan) is looked for: beside the running
// program, then in lib/deruvive relative to its folder as installed, then
// in the configured prefix's (plot_module.h). Its own object, with no
// dlopen, so that a statically linked program may look without linking
// the loader.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace deruvive::plot {

// The folders in their order; without /proc the program's own folder is
// unknown and only the configured one is left.
std::vector<std::filesystem::path> PlotFolders();

// The first regular file named `name` in `folders`.
std::optional<std::filesystem::path> FindInFolders(
    const std::vector<std::filesystem::path>& folders, std::string_view name);

// "A, B nor C", for the message of a file in none of them.
std::string FolderList(const std::vector<std::filesystem::path>& folders);

}  // namespace deruvive::plot
