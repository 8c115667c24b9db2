// Writing an input data file, in either of the two ways its writers need:
// one line at a time, each on the disk before the next is asked for (the
// dialog, which saves each item as it is accepted), or all eight lines at
// once, whole or not at all (the fit of the planning command).
#pragma once

#include <string>
#include <string_view>

#include "datafile/saved_lines.h"
#include "files/safe_save.h"

namespace deruvive::datafile {

// Writes one line and its line end to the open new data file at once and
// forces it to the disk, so that an interrupted entry leaves exactly the lines
// accepted so far. Returns 0, or the errno of the write or the sync that failed.
int WriteLine(int fileDescriptor, std::string_view line);

// Saves the eight lines as the file at `path` through files::SaveWhole: an
// interrupted or failed save leaves an old file as it was and no new one.
files::SaveResult SaveFile(const std::string& path, const Lines& lines, files::Existing existing);

}  // namespace deruvive::datafile
