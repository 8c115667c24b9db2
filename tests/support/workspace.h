// Runs the real programs in a temporary directory: the dialog on a typed
// session, the planning command on its arguments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace deruvive::e2e {

struct Outcome {
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  int status = -1;     // the exit status
};

// Standard outputs that cannot take the whole report.
enum class BrokenScreen {
  kDeviceFull,  // /dev/full: every write fails, as on a full disk
  kClosed,      // no standard output at all
  kReaderGone,  // a pipe whose reader has gone, with SIGPIPE ignored
  kFileLimit,   // a file that cannot grow past 4096 bytes (RLIMIT_FSIZE)
};

class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Starts the program in the directory with `typed` as the keyboard.
  Outcome Run(const std::string& typed) const;
  // The same with a standard output that fails; `output` holds what reached
  // the file of kFileLimit.
  Outcome RunOn(BrokenScreen screen, const std::string& typed) const;
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& contents) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

// What the planning command wrote and its exit status.
struct PlanOutcome {
  std::string out;
  std::string err;
  int status = -1;
};

// Runs deruvive-plan in the workspace with `arguments`, as a shell would split
// them.
PlanOutcome RunPlan(const Workspace& workspace, const std::string& arguments);

// The same under a limit that `ulimit` sets: "-f 0", no file may grow past
// 0 bytes (RLIMIT_FSIZE); "-v 500000", at most 500000 KiB of memory
// (RLIMIT_AS). The program's standard output and error reach their files
// through pipes, which a file size limit does not touch.
PlanOutcome RunPlanUnderLimit(const Workspace& workspace, const std::string& limit,
                              const std::string& arguments);

// Starts `copies` runs of deruvive-plan with the same `arguments` at once and
// returns what each wrote, once all have ended.
std::vector<PlanOutcome> RunPlanAtOnce(const Workspace& workspace, int copies,
                                       const std::string& arguments);

// Counts the occurrences of `needle` in `text`.
int Count(const std::string& text, const std::string& needle);

}  // namespace deruvive::e2e
