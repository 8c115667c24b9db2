// Saving a file whole or not at all: the contents go to a new file in the
// target's own folder, which is flushed to the disk and then renamed over the
// target (or, where an existing file must be kept, linked to its name, which
// fails if the name was taken meanwhile). Whatever goes wrong, and whenever
// the process is stopped, the target holds either its old bytes or the new
// ones, never a part of them and never nothing.
//
// - A name that is a symbolic link saves into the file the link leads to,
//   so that the link still leads to the new file.
// - A name that is a device or a pipe (/dev/stdout, a FIFO) is written to
//   directly: it has no old contents to keep, and cannot be renamed over.
// - A process killed while it writes may leave its temporary file behind: a
//   hidden name, "." + the file's name + "." + eight hex digits, in the same
//   folder; the target is never touched until the new file is whole.
// - Saving needs the right to create a file in the target's folder, even to
//   replace a file that could itself be written to.
//
// Reentrant: no state besides a counter that keeps temporary names apart.
#pragma once

#include <string>
#include <string_view>

namespace deruvive::files {

// What to do when the name already exists (as any kind of file, or a
// symbolic link, even one that leads nowhere).
enum class Existing {
  kKeep,     // leave it as it is and say so: of savers racing for one name, exactly one wins
  kReplace,  // replace it
};

struct SaveResult {
  enum Kind {
    kSaved,
    kExists,  // Existing::kKeep, and the name exists: nothing was written
    kFailed,  // nothing was changed; `reason` is the system's, e.g. "No space left on device"
  };
  Kind kind = kSaved;
  std::string reason;

  bool ok() const { return kind == kSaved; }
};

SaveResult SaveWhole(const std::string& path, std::string_view contents, Existing existing);

}  // namespace deruvive::files
