// Saving a file in the page's module: the module's file system lives in the
// page's memory, where no other process and no crash can see a file half
// written, so a plain write is whole. Stands in for safe_save.cpp (whose
// renameat2 emscripten's libc lacks) in the wasm build only.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "files/safe_save.h"

namespace deruvive::files {

SaveResult SaveWhole(const std::string& path, std::string_view contents, Existing existing) {
  struct stat status {};
  if (existing == Existing::kKeep && ::lstat(path.c_str(), &status) == 0) {
    return {SaveResult::kExists, ""};
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (out) out.close();
  if (!out) return {SaveResult::kFailed, std::strerror(errno != 0 ? errno : EIO)};
  return {SaveResult::kSaved, ""};
}

}  // namespace deruvive::files
