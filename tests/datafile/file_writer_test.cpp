// Writing a file: one line at a time to an open descriptor, each written
// whole with its line end, and the eight lines at once, read back unchanged.
#include "datafile/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datafile/file_reader.h"
#include "support/temporary_folder.h"

namespace deruvive::datafile {
namespace {

namespace fs = std::filesystem;

using FileWriter = support::TemporaryFolderTest;

TEST_F(FileWriter, EachLineIsWrittenWithItsLineEndAtOnce) {
  const std::string path = (folder_ / "NEW.DAT").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteLine(fd, "   1.50000    .80000"), 0);
  // In the file before the next line is written.
  EXPECT_EQ(Read("NEW.DAT"), "   1.50000    .80000\n");
  EXPECT_EQ(WriteLine(fd, "   4"), 0);
  ::close(fd);
  EXPECT_EQ(Read("NEW.DAT"), "   1.50000    .80000\n   4\n");
}

TEST_F(FileWriter, APipeHasNothingToSyncAndAClosedFileGivesItsError) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_EQ(WriteLine(ends[1], "   3"), 0);
  char got[5] = {};
  EXPECT_EQ(::read(ends[0], got, 4), 4);
  EXPECT_EQ(std::string(got), "   3");
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(WriteLine(ends[1], "   3"), EBADF);
}

TEST_F(FileWriter, SavedLinesReadBackUnchanged) {
  const Lines lines{CurveLine(1.5f, 0.8f).text,
                    CurveLine(-12.5f, 0.000001f).text,
                    CorrelationLine(0.3f, -0.99f).text,
                    RatioLine(1.0f).text,
                    CategoryLine(10),
                    FpfLine(std::vector<float>{.1f, .2f, .3f, .4f, .5f, .6f, .7f, .8f, .9f}).text,
                    CategoryLine(3),
                    FpfLine(std::vector<float>{0.100001f, 0.100002f}).text};
  const std::string path = (folder_ / "FIT.DAT").string();
  ASSERT_EQ(SaveFile(path, lines, files::Existing::kKeep).kind, files::SaveResult::kSaved);
  EXPECT_EQ(Read("FIT.DAT"), FileText(lines));
  const FileRead read = ReadFile(path, "FIT.DAT");
  ASSERT_TRUE(read.ok()) << read.error;
  EXPECT_EQ(read.lines, lines);
  // The name is taken now: kept unless replacing is asked for.
  Lines other = lines;
  other[3] = RatioLine(2.0f).text;
  EXPECT_EQ(SaveFile(path, other, files::Existing::kKeep).kind, files::SaveResult::kExists);
  EXPECT_EQ(Read("FIT.DAT"), FileText(lines));
  EXPECT_EQ(SaveFile(path, other, files::Existing::kReplace).kind, files::SaveResult::kSaved);
  EXPECT_EQ(Read("FIT.DAT"), FileText(other));
}

}  // namespace
}  // namespace deruvive::datafile
