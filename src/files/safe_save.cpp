#include "files/safe_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace deruvive::files {
namespace {

namespace fs = std::filesystem;

// As the kernel's own limit on the links it follows in one path (MAXSYMLINKS).
constexpr int kMostLinks = 40;
// Of the target's name in the temporary's: room for the dot and the suffix
// within the 255 bytes a name may have.
constexpr std::size_t kNameBytesKept = 200;
constexpr int kNameAttempts = 64;

std::atomic<std::uint64_t> temporariesMade{0};

SaveResult Failed(int error) {
  return {SaveResult::kFailed, std::generic_category().message(error)};
}

// Follows the symbolic links from `path` to the name they lead to, which may
// not exist yet; 0 or the errno of the failure.
int FollowLinks(std::string& path) {
  for (int links = 0; links <= kMostLinks; ++links) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    if (error) return error.value();
    path =
        target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
  }
  return ELOOP;
}

// Eight hex digits that differ between processes, calls and moments (splitmix64's mix).
unsigned NameSalt() {
  std::uint64_t z =
      static_cast<std::uint64_t>(::getpid()) << 32U ^
      temporariesMade.fetch_add(1, std::memory_order_relaxed) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  z = (z ^ (z >> 30U)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27U)) * 0x94d049bb133111ebULL;
  return static_cast<unsigned>((z ^ (z >> 31U)) & 0xffffffffU);
}

// A new file beside `target`, its descriptor (or -1 with errno set) and name
// in `name`; created with the mode the process's umask gives a new file.
int CreateTemporary(const fs::path& target, std::string& name) {
  const std::string base = target.filename().string().substr(0, kNameBytesKept);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", NameSalt());
    name = (target.parent_path() / ("." + base + suffix)).string();
    const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// 0 or the errno of the failure.
int WriteAll(int descriptor, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(descriptor, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The written temporary file under the target's name, unless the name is
// taken: link() fails rather than replace, so of savers racing for a name
// exactly one wins. Where the file system has no hard links, renameat2's
// RENAME_NOREPLACE does the same. 0 or the errno of the failure.
int LinkUnderNewName(const std::string& temporary, const std::string& target) {
  if (::link(temporary.c_str(), target.c_str()) == 0) {
    ::unlink(temporary.c_str());
    return 0;
  }
  const int linkError = errno;
  if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS) return linkError;
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  return errno == EINVAL ? linkError : errno;
}

// The new name on the disk as well: best effort, as the file is in place
// whether or not the folder's own sync succeeds.
void SyncFolder(const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

// A device or a pipe, which has no contents to lose.
SaveResult WriteInPlace(const std::string& target, std::string_view contents) {
  const int descriptor = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return Failed(errno);
  int error = WriteAll(descriptor, contents);
  if (::close(descriptor) != 0 && error == 0) error = errno;
  return error == 0 ? SaveResult{} : Failed(error);
}

// Writes, syncs and closes the temporary file; 0 or the errno of the failure.
int Fill(int descriptor, std::string_view contents, const struct stat* old) {
  // A replaced file keeps its permissions.
  int error = old != nullptr && ::fchmod(descriptor, old->st_mode & 07777) != 0 ? errno : 0;
  if (error == 0) error = WriteAll(descriptor, contents);
  if (error == 0 && ::fsync(descriptor) != 0) error = errno;
  if (::close(descriptor) != 0 && error == 0) error = errno;
  return error;
}

}  // namespace

SaveResult SaveWhole(const std::string& path, std::string_view contents, Existing existing) {
  struct stat named {};
  if (existing == Existing::kKeep && ::lstat(path.c_str(), &named) == 0) {
    return {SaveResult::kExists, ""};
  }
  std::string target = path;
  if (const int error = FollowLinks(target); error != 0) return Failed(error);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) return Failed(EISDIR);
  if (exists && !S_ISREG(old.st_mode)) return WriteInPlace(target, contents);
  if (fs::path(target).filename().empty()) return Failed(EISDIR);  // "name/": a folder's name
  // A file that may not be written is not replaced either.
  if (exists && ::access(target.c_str(), W_OK) != 0) return Failed(errno);

  std::string temporary;
  const int descriptor = CreateTemporary(target, temporary);
  if (descriptor < 0) return Failed(errno);
  int error = Fill(descriptor, contents, exists ? &old : nullptr);
  if (error == 0) {
    error = existing == Existing::kReplace
                ? (::rename(temporary.c_str(), target.c_str()) == 0 ? 0 : errno)
                : LinkUnderNewName(temporary, target);
  }
  if (error != 0) {
    ::unlink(temporary.c_str());
    if (error == EEXIST && existing == Existing::kKeep) return {SaveResult::kExists, ""};
    return Failed(error);
  }
  SyncFolder(target);
  return {};
}

}  // namespace deruvive::files
