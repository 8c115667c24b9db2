#include "datafile/file_writer.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace deruvive::datafile {

int WriteLine(int fileDescriptor, std::string_view line) {
  std::string record(line);
  record += '\n';
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::write(fileDescriptor, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing without saying why is taken as an input/output error.
    if (n <= 0) return n < 0 && errno != 0 ? errno : EIO;
    written += static_cast<std::size_t>(n);
  }
  // On the disk before the next item is asked for: a program stopped, or a
  // machine that goes down, during the entry keeps every accepted line. A
  // file that cannot be synced (a pipe, a terminal: EINVAL) has no disk to
  // reach.
  if (::fdatasync(fileDescriptor) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace deruvive::datafile
