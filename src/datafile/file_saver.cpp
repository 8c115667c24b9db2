// Kept apart from WriteLine: the dialog program, linked statically, then takes
// in neither files::SaveWhole nor std::filesystem, which it never calls.
#include <string>

#include "datafile/file_writer.h"

namespace deruvive::datafile {

files::SaveResult SaveFile(const std::string& path, const Lines& lines, files::Existing existing) {
  return files::SaveWhole(path, FileText(lines), existing);
}

}  // namespace deruvive::datafile
