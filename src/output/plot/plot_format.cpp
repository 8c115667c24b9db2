// The plot's format from its file name: no drawing, so the command can check
// --plot before it computes anything, without the plotting module.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <string>

#include "output/plot/plot.h"

namespace deruvive::plot {

std::optional<PlotFormat> FormatFromPath(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".svg") return PlotFormat::kSvg;
  if (extension == ".png") return PlotFormat::kPng;
  if (extension == ".pdf") return PlotFormat::kPdf;
  return std::nullopt;
}

}  // namespace deruvive::plot
