// Reading a saved file whole: the lines of a file the dialog would read, and
// for each kind of line it could not read whole, the message that names the
// line; the line bounds are the dialog's own, line for line.
#include "datafile/file_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/temporary_folder.h"

namespace deruvive::datafile {
namespace {

namespace fs = std::filesystem;

const Lines kSaved{"   1.50000    .80000",
                   "   1.20000   1.10000",
                   "    .30000    .50000",
                   "   1.00000",
                   "   4",
                   " .10000   .30000   .60000",
                   "   3",
                   " .20000   .50000"};

std::string Joined(const Lines& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

class FileReader : public support::TemporaryFolderTest {
 protected:
  // The file STUDY.DAT with `contents`, read.
  FileRead Read(const std::string& contents) const {
    Write("STUDY.DAT", contents);
    return ReadFile(Path("STUDY.DAT"), "STUDY.DAT");
  }
  // kSaved with line `line` (1-based) replaced by `text`, as a file.
  static std::string WithLine(std::size_t line, const std::string& text) {
    Lines lines = kSaved;
    lines[line - 1] = text;
    return Joined(lines, "\n");
  }
};

TEST_F(FileReader, TakesTheEightLinesWithoutTheirLineEnds) {
  const std::array<std::string, 4> files{
      Joined(kSaved, "\n"), Joined(kSaved, "\r\n"),
      Joined(kSaved, "\n") + "   \r\n\n  \n",  // blanks and empty lines after the eighth
      Joined(kSaved, "\n").substr(0, Joined(kSaved, "\n").size() - 1),  // no last line end
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const FileRead read = Read(file);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(read.lines, kSaved);
  }
}

TEST_F(FileReader, EachLineTheDialogCouldNotReadIsNamed) {
  struct Row {
    std::string contents;
    std::string error;
    std::size_t line;
  };
  std::string crOnly = Joined(kSaved, "\r");
  const std::vector<Row> rows{
      {"", "STUDY.DAT is empty; an input data file holds 8 lines", 0},
      {Joined(kSaved, "\n").substr(0, 60), "STUDY.DAT ends at line 3; it needs 8 lines", 0},
      {WithLine(3, std::string("    .30000 \0  .50000", 20)),
       "STUDY.DAT line 3: a NUL byte (character code 0): this is not a text file", 3},
      {crOnly,
       "STUDY.DAT line 1: a carriage return (CR) inside the line: the lines of the file seem to "
       "end in CR alone, as in old Mac text files; save it with LF or CR LF line ends",
       1},
      {"\xEF\xBB\xBF" + Joined(kSaved, "\n"),
       "STUDY.DAT line 1: a byte-order mark (the bytes 0xEF 0xBB 0xBF) at the start of the file; "
       "save it as plain text without one",
       1},
      {WithLine(2, "\t1.2 1.1"),
       "STUDY.DAT line 2: a tab; the numbers of an input data file are separated by blanks", 2},
      {WithLine(5, "  \x07 4"),
       "STUDY.DAT line 5: the control character 0x07; an input data file holds printable ASCII", 5},
      {WithLine(1, "   1.50000   \xE2\x88\x92.80000"),
       "STUDY.DAT line 1: the byte 0xE2, which is not printable ASCII (a typographic minus sign "
       "or blank?); numbers are written with the digits, '-' and '.', and separated by blanks",
       1},
      {WithLine(4, std::string(80, ' ') + "1"), "STUDY.DAT line 4: text beyond column 80", 4},
      {WithLine(6, std::string(4097, ' ')), "STUDY.DAT line 6: longer than 4096 characters", 6},
      {Joined(kSaved, "\n") + "\n  \n   1\n",
       "STUDY.DAT line 11: text after the eighth line; an input data file holds exactly 8 lines",
       11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.error);
    const FileRead read = Read(row.contents);
    EXPECT_EQ(read.error, row.error);
    EXPECT_EQ(read.faultLine, row.line);
  }
}

TEST_F(FileReader, FoldersAndFilesThatCannotBeOpenedAreNamed) {
  fs::create_directory(folder_ / "FOLDER");
  EXPECT_EQ(ReadFile((folder_ / "FOLDER").string(), "FOLDER").error,
            "FOLDER is a folder, not an input data file");
  EXPECT_EQ(ReadFile((folder_ / "ABSENT.DAT").string(), "ABSENT.DAT").error,
            "cannot open the input data file ABSENT.DAT: No such file or directory");
}

// Lines of every length around the bounds are taken by this reader exactly
// when the dialog's line source reads them whole: within kLongestLine, and
// nothing but blanks past column 80. (Which of the two bounds a refused line
// is named for may differ: this reader stops at the first text past column
// 80, the dialog reads on to the end of the line or kLongestLine.)
TEST_F(FileReader, LineBoundsAreTheDialogs) {
  const std::string x80(80, 'x');
  const std::vector<std::string> lines{
      x80,
      x80 + std::string(4016, ' '),
      x80 + std::string(4017, ' '),
      x80 + " y",
      std::string(79, ' ') + "x",
      std::string(80, ' ') + "x",
      std::string(4096, ' ') + "\r",
      std::string(4096, ' ') + "x",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(std::to_string(line.size()) + " characters, ending in '" + line.back() + "'");
    Card card{};
    std::istringstream typed(line + "\n");
    const CardRead dialog = ReadCard(typed, card);
    const FileRead read = Read(WithLine(1, line));
    EXPECT_EQ(read.ok(), dialog == CardRead::kLine) << read.error;
  }
}

}  // namespace
}  // namespace deruvive::datafile
