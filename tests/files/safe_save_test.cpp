// Saving whole or not at all: a new name, a kept and a replaced file, links
// followed, devices written in place, and for every failure the system's
// reason with the old file untouched and nothing left beside it; savers
// racing for one name, of whom exactly one wins.
#include "files/safe_save.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/temporary_folder.h"

namespace deruvive::files {
namespace {

namespace fs = std::filesystem;

class SafeSave : public support::TemporaryFolderTest {
 protected:
  // The names in the folder, hidden ones too.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(SafeSave, ANewNameGetsTheWholeContentsAndNothingElseIsLeft) {
  for (const Existing existing : {Existing::kKeep, Existing::kReplace}) {
    SCOPED_TRACE(existing == Existing::kKeep ? "keep" : "replace");
    fs::remove(folder_ / "STUDY.DAT");
    const SaveResult saved = SaveWhole(Path("STUDY.DAT"), "eight\nlines\n", existing);
    EXPECT_TRUE(saved.ok()) << saved.reason;
    EXPECT_EQ(Read("STUDY.DAT"), "eight\nlines\n");
    EXPECT_EQ(Names(), std::set<std::string>{"STUDY.DAT"});
  }
  // Empty contents make an empty file, not a failure.
  EXPECT_TRUE(SaveWhole(Path("EMPTY"), "", Existing::kKeep).ok());
  EXPECT_EQ(fs::file_size(folder_ / "EMPTY"), 0U);
}

TEST_F(SafeSave, AnExistingNameIsKeptOrReplacedWithItsPermissions) {
  Write("STUDY.DAT", "old\n");
  fs::permissions(folder_ / "STUDY.DAT", fs::perms(0640));
  fs::create_symlink("nowhere", folder_ / "DANGLING");
  const SaveResult kept = SaveWhole(Path("STUDY.DAT"), "new\n", Existing::kKeep);
  EXPECT_EQ(kept.kind, SaveResult::kExists);
  EXPECT_EQ(Read("STUDY.DAT"), "old\n");
  // A link that leads nowhere is a name taken all the same.
  EXPECT_EQ(SaveWhole(Path("DANGLING"), "new\n", Existing::kKeep).kind, SaveResult::kExists);
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));

  const SaveResult replaced = SaveWhole(Path("STUDY.DAT"), "new\n", Existing::kReplace);
  EXPECT_TRUE(replaced.ok()) << replaced.reason;
  EXPECT_EQ(Read("STUDY.DAT"), "new\n");
  EXPECT_EQ(fs::status(folder_ / "STUDY.DAT").permissions(), fs::perms(0640));
  EXPECT_EQ(Names(), (std::set<std::string>{"DANGLING", "STUDY.DAT"}));
}

TEST_F(SafeSave, ALinkStaysALinkToTheNewFile) {
  fs::create_directory(folder_ / "shared");
  Write("shared/STUDY.DAT", "old\n");
  fs::create_symlink("shared/STUDY.DAT", folder_ / "LINK");
  fs::create_symlink("LINK", folder_ / "LINK2");
  const SaveResult saved = SaveWhole(Path("LINK2"), "new\n", Existing::kReplace);
  EXPECT_TRUE(saved.ok()) << saved.reason;
  EXPECT_TRUE(fs::is_symlink(folder_ / "LINK2"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "LINK"));
  EXPECT_EQ(Read("shared/STUDY.DAT"), "new\n");
  EXPECT_EQ(fs::directory_iterator(folder_ / "shared")->path().filename(), "STUDY.DAT");
  // A link that leads nowhere, when it may be replaced, makes the file it names.
  fs::create_symlink("shared/NEW.DAT", folder_ / "TO-NEW");
  EXPECT_TRUE(SaveWhole(Path("TO-NEW"), "made\n", Existing::kReplace).ok());
  EXPECT_EQ(Read("shared/NEW.DAT"), "made\n");
  // A loop of links is refused with the system's word for it.
  fs::create_symlink("LOOP-B", folder_ / "LOOP-A");
  fs::create_symlink("LOOP-A", folder_ / "LOOP-B");
  EXPECT_EQ(SaveWhole(Path("LOOP-A"), "x", Existing::kReplace).reason,
            std::generic_category().message(ELOOP));
}

TEST_F(SafeSave, ADeviceIsWrittenInPlace) {
  EXPECT_TRUE(SaveWhole("/dev/null", "anything", Existing::kReplace).ok());
  EXPECT_EQ(SaveWhole("/dev/null", "anything", Existing::kKeep).kind, SaveResult::kExists);
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  fs::create_symlink("/dev/full", folder_ / "full.svg");
  const SaveResult full = SaveWhole(Path("full.svg"), "anything", Existing::kReplace);
  EXPECT_EQ(full.kind, SaveResult::kFailed);
  EXPECT_EQ(full.reason, "No space left on device");
  EXPECT_TRUE(fs::is_symlink(folder_ / "full.svg"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(SafeSave, AFailureGivesTheSystemReasonAndChangesNothing) {
  fs::create_directory(folder_ / "taken");
  Write("file", "old\n");
  struct Row {
    std::string name;
    const char* reason;
  };
  const std::array<Row, 4> rows{{
      {"missing/STUDY.DAT", "No such file or directory"},
      {"taken", "Is a directory"},
      {"taken/", "Is a directory"},
      {"file/STUDY.DAT", "Not a directory"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (const Existing existing : {Existing::kKeep, Existing::kReplace}) {
      const SaveResult failed = SaveWhole(Path(row.name), "new\n", existing);
      if (existing == Existing::kKeep && row.name.rfind("taken", 0) == 0) {
        EXPECT_EQ(failed.kind, SaveResult::kExists);  // a folder is a name taken
        continue;
      }
      EXPECT_EQ(failed.kind, SaveResult::kFailed);
      EXPECT_EQ(failed.reason, row.reason);
    }
  }
  EXPECT_EQ(Names(), (std::set<std::string>{"file", "taken"}));
  EXPECT_TRUE(fs::is_empty(folder_ / "taken"));
  EXPECT_EQ(Read("file"), "old\n");
}

TEST_F(SafeSave, AFileThatMayNotBeWrittenIsNotReplaced) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  Write("STUDY.DAT", "old\n");
  fs::permissions(folder_ / "STUDY.DAT", fs::perms(0444));
  const SaveResult refused = SaveWhole(Path("STUDY.DAT"), "new\n", Existing::kReplace);
  EXPECT_EQ(refused.reason, "Permission denied");
  EXPECT_EQ(Read("STUDY.DAT"), "old\n");
}

// In a child process whose files may not grow (RLIMIT_FSIZE 0, as after
// `ulimit -f 0`, with SIGXFSZ ignored so that the write fails with EFBIG):
// the save's outcome, 0 for a failure with the reason "File too large".
int SaveUnderNoFileSize(const std::string& path, Existing existing) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit none{0, 0};
    if (::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &none) != 0) ::_exit(3);
    const SaveResult result = SaveWhole(path, "new contents\n", existing);
    ::_exit(result.kind == SaveResult::kFailed && result.reason == "File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SafeSave, AFailedWriteKeepsTheOldFileAndLeavesNoOther) {
  Write("STUDY.DAT", "old\n");
  EXPECT_EQ(SaveUnderNoFileSize(Path("STUDY.DAT"), Existing::kReplace), 0);
  EXPECT_EQ(Read("STUDY.DAT"), "old\n");
  EXPECT_EQ(SaveUnderNoFileSize(Path("NEW.DAT"), Existing::kKeep), 0);
  EXPECT_EQ(SaveUnderNoFileSize(Path("NEW2.DAT"), Existing::kReplace), 0);
  EXPECT_EQ(Names(), std::set<std::string>{"STUDY.DAT"});
  // The name a failed save could not take is free for the next one.
  EXPECT_TRUE(SaveWhole(Path("NEW.DAT"), "new\n", Existing::kKeep).ok());
}

TEST_F(SafeSave, OfSaversRacingForANameExactlyOneWins) {
  constexpr int kSavers = 16;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    fs::remove(folder_ / "STUDY.DAT");
    std::atomic<int> wins{0};
    std::atomic<int> refusals{0};
    std::atomic<int> winner{-1};
    std::vector<std::string> contents;
    contents.reserve(kSavers);
    for (int s = 0; s < kSavers; ++s)
      contents.push_back(std::string(1000, static_cast<char>('a' + s)) + "\n");
    {
      std::vector<std::jthread> savers;
      savers.reserve(kSavers);
      for (int s = 0; s < kSavers; ++s) {
        savers.emplace_back([&, s] {
          const SaveResult r = SaveWhole(Path("STUDY.DAT"), contents[s], Existing::kKeep);
          if (r.ok()) {
            ++wins;
            winner = s;
          }
          if (r.kind == SaveResult::kExists) ++refusals;
        });
      }
    }
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(refusals, kSavers - 1);
    ASSERT_GE(winner, 0);
    EXPECT_EQ(Read("STUDY.DAT"), contents[winner]);
    EXPECT_EQ(Names(), std::set<std::string>{"STUDY.DAT"});
  }
}

}  // namespace
}  // namespace deruvive::files
