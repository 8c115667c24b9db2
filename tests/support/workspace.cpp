/*
 * Runs the dialog and the planning command as child processes inside a temporary directory and
 * collects what they wrote. Most runs go through a shell command that redirects the streams to dot
 * files; RunOn forks by itself so that it can break standard output before the program starts. The
 * outcome helpers read those files first and delete them afterwards, so a later run in the same
 * workspace starts without them.
 */
#include "support/workspace.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace deruvive::e2e {
namespace {

// Built in place: GCC 12 at -O3 warns falsely (-Wrestrict) of "'" + text.
std::string Quoted(const std::filesystem::path& path) {
  // The quotes keep a path with spaces a single word when the shell splits the command.
  std::string quoted = path.string();
  quoted.insert(quoted.begin(), '\'');
  quoted.push_back('\'');
  return quoted;
}

constexpr rlim_t kFileLimitBytes = 4096;

// In the child, before the program starts: standard output as `screen` makes it.
bool PrepareScreen(BrokenScreen screen) {
  switch (screen) {
    case BrokenScreen::kDeviceFull: {
      const int fd = ::open("/dev/full", O_WRONLY);
      return fd >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0;
    }
    case BrokenScreen::kClosed:
      return ::close(STDOUT_FILENO) == 0;
    case BrokenScreen::kReaderGone: {
      // The child holds the only reading end, so closing it makes a later write fail. The ignored
      // SIGPIPE survives exec, and the program sees a write error instead of being ended by the
      // signal.
      int ends[2];
      if (::pipe(ends) != 0 || ::close(ends[0]) != 0) return false;
      return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR && ::dup2(ends[1], STDOUT_FILENO) >= 0;
    }
    case BrokenScreen::kFileLimit: {
      const int fd = ::open(".output", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // Soft and hard limit are equal, so an unprivileged program cannot raise its own. With
      // SIGXFSZ ignored, a write past 4096 bytes returns an error instead of ending the process.
      const rlimit limit{kFileLimitBytes, kFileLimitBytes};
      return fd >= 0 && ::dup2(fd, STDOUT_FILENO) >= 0 &&
             std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
  }
  return false;
}

// What the dialog wrote to .output and .errors, and its wait status `raw` as
// an exit status; the files of the run removed.
Outcome DialogOutcome(const Workspace& workspace, int raw) {
  Outcome outcome;
  outcome.output = workspace.Read(".output");
  outcome.errors = workspace.Read(".errors");
  // A process ended by a signal has no exit status and gives -1, which no normal exit can produce.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // Only kFileLimit creates .output in RunOn; for the other screens Read gives an empty string and
  // remove finds nothing, which is not an error.
  for (const char* name : {".typed", ".output", ".errors"}) {
    std::filesystem::remove(workspace.dir() / name);
  }
  return outcome;
}

// Runs `command`, which writes deruvive-plan's standard output and error to
// .plan-out and .plan-err in the workspace, and takes them with its status.
PlanOutcome PlanRunBy(const Workspace& workspace, const std::string& command) {
  const int raw = std::system(command.c_str());
  PlanOutcome outcome{workspace.Read(".plan-out"), workspace.Read(".plan-err"),
                      WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  std::filesystem::remove(workspace.dir() / ".plan-out");
  std::filesystem::remove(workspace.dir() / ".plan-err");
  return outcome;
}

}  // namespace

Workspace::Workspace() {
  std::string pattern = (std::filesystem::temp_directory_path() / "deruvive-e2e-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so afterwards `pattern` holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
}

Workspace::~Workspace() {
  // The error_code overload reports a failed removal through `ignored`, where the plain one would
  // throw out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

Outcome Workspace::Run(const std::string& typed) const {
  Write(".typed", typed);
  const std::string command =
      "cd " + Quoted(dir_) + " && " + Quoted(DERUVIVE_BINARY) + " < .typed > .output 2> .errors";
  return DialogOutcome(*this, std::system(command.c_str()));
}

PlanOutcome RunPlan(const Workspace& workspace, const std::string& arguments) {
  const std::string command = "cd " + Quoted(workspace.dir()) + " && " +
                              Quoted(DERUVIVE_PLAN_BINARY) + " " + arguments +
                              " > .plan-out 2> .plan-err";
  return PlanRunBy(workspace, command);
}

// Opening a named pipe waits for its other end, so both cat processes run in the background first.
// The limit holds only in the subshell, and exec puts the program in its place, so the subshell's
// status is the program's. That status is saved before wait and rm replace $?, and wait lets the
// readers finish writing their files before they are read.
PlanOutcome RunPlanUnderLimit(const Workspace& workspace, const std::string& limit,
                              const std::string& arguments) {
  // The readers of the pipes start before the limit is set, in the shell
  // that sets none.
  const std::string command =
      "cd " + Quoted(workspace.dir()) +
      " && mkfifo .plan-out-pipe .plan-err-pipe && { cat .plan-out-pipe > .plan-out & "
      "cat .plan-err-pipe > .plan-err & (ulimit " +
      limit + " && exec " + Quoted(DERUVIVE_PLAN_BINARY) + " " + arguments +
      ") > .plan-out-pipe 2> .plan-err-pipe; status=$?; wait; "
      "rm .plan-out-pipe .plan-err-pipe; exit $status; }";
  return PlanRunBy(workspace, command);
}

std::vector<PlanOutcome> RunPlanAtOnce(const Workspace& workspace, int copies,
                                       const std::string& arguments) {
  // Each run waits at a gate, a named pipe, until a writer opens and closes
  // it, which lets every waiting reader through at the same moment.
  std::string command = "cd " + Quoted(workspace.dir()) + " && mkfifo .plan-gate && {";
  for (int i = 0; i < copies; ++i) {
    const std::string n = std::to_string(i);
    command += " (cat .plan-gate > /dev/null; ";
    command += Quoted(DERUVIVE_PLAN_BINARY);
    command += " " + arguments;
    command += " > .plan-out-" + n;
    command += " 2> .plan-err-" + n;
    command += "; echo $? > .plan-status-" + n + ") &";
  }
  // The sleep gives the copies time to block on the gate before the writer opens it.
  command += " sleep 0.5; : > .plan-gate; wait; rm .plan-gate; }";
  std::vector<PlanOutcome> outcomes;
  // This is the status of the shell list, not of the runs: a copy that fails still gets its
  // outcome, with the status it echoed. An empty vector means that the setup or the cleanup
  // failed.
  if (std::system(command.c_str()) != 0) return outcomes;
  for (int i = 0; i < copies; ++i) {
    const std::string n = std::to_string(i);
    const std::string status = workspace.Read(".plan-status-" + n);
    outcomes.push_back({workspace.Read(".plan-out-" + n), workspace.Read(".plan-err-" + n),
                        status.empty() ? -1 : std::stoi(status)});
    for (const char* file : {".plan-out-", ".plan-err-", ".plan-status-"}) {
      std::filesystem::remove(workspace.dir() / (file + n));
    }
  }
  return outcomes;
}

Outcome Workspace::RunOn(BrokenScreen screen, const std::string& typed) const {
  Write(".typed", typed);
  const std::string dir = dir_.string();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The chdir comes first because the file names after it are relative, including .output in
    // PrepareScreen. The screen is prepared last, after .errors is in place.
    const bool ready =
        ::chdir(dir.c_str()) == 0 && ::dup2(::open(".typed", O_RDONLY), STDIN_FILENO) >= 0 &&
        ::dup2(::open(".errors", O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO) >= 0 &&
        PrepareScreen(screen);
    // execl returns only when it fails; the child then leaves with 127 through _exit, which does
    // not flush output buffers copied from the test process.
    if (ready) ::execl(DERUVIVE_BINARY, DERUVIVE_BINARY, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  if (::waitpid(child, &raw, 0) != child) throw std::runtime_error("waitpid failed");
  return DialogOutcome(*this, raw);
}

std::string Workspace::Read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void Workspace::Write(const std::string& name, const std::string& contents) const {
  std::ofstream out(dir_ / name, std::ios::binary);
  out << contents;
}

bool Workspace::Exists(const std::string& name) const {
  return std::filesystem::exists(dir_ / name);
}

// Matches do not overlap, since the search resumes after the whole needle: "aa" occurs once in
// "aaa". The needle must not be empty, or the position would never advance.
int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

}  // namespace deruvive::e2e
