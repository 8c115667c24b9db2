// The plotting module: the program starts without cairo and loads the module
// on its first plot; installed, the program finds the module under its own
// prefix, even once that prefix has moved; without it, a plot is refused
// before anything is computed, with the module named and no file made, and
// everything else still runs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/parameters.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Runs `program` with `arguments` in the workspace. The program names the
// folders it looked in as /proc/self/exe gives them, with no symbolic link,
// hence the canonical paths below.
PlanOutcome RunProgram(const Workspace& workspace, const fs::path& program,
                       const std::string& arguments) {
  const std::string command = "cd " + Quoted(workspace.dir()) + " && " + Quoted(program) + " " +
                              arguments + " > .out 2> .err";
  const int raw = std::system(command.c_str());
  PlanOutcome outcome{workspace.Read(".out"), workspace.Read(".err"),
                      WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
  fs::remove(workspace.dir() / ".out");
  fs::remove(workspace.dir() / ".err");
  return outcome;
}

const std::string kPlotRun = "size STUDY1.DAT --tests all --plot ";

TEST(PlotModule, InstalledProgramPlotsAsTheBuiltOneWhereverThePrefixMoves) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", support::kExampleInputFile);
  ASSERT_EQ(RunPlan(workspace, kPlotRun + "built.svg").status, 0);

  const fs::path prefix = workspace.dir() / "prefix";
  const std::string install = Quoted(DERUVIVE_CMAKE_COMMAND) + " --install " +
                              Quoted(DERUVIVE_BUILD_DIR) + " --prefix " + Quoted(prefix) +
                              " > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  const fs::path moved = workspace.dir() / "moved";
  fs::rename(prefix, moved);

  for (const char* format : {"svg", "png"}) {
    SCOPED_TRACE(format);
    const std::string name = std::string("installed.") + format;
    const PlanOutcome installed =
        RunProgram(workspace, moved / "bin/deruvive-plan", kPlotRun + name);
    EXPECT_EQ(installed.status, 0) << installed.err;
    EXPECT_EQ(installed.out, RunPlan(workspace, "size STUDY1.DAT --tests all").out);
    ASSERT_TRUE(workspace.Exists(name));
    if (std::string(format) == "svg") {
      EXPECT_EQ(workspace.Read(name), workspace.Read("built.svg"));
    }
  }
}

TEST(PlotModule, WithoutTheModuleAPlotIsRefusedAndNamesIt) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", support::kExampleInputFile);
  const fs::path alone = workspace.dir() / "bin/deruvive-plan";
  fs::create_directories(alone.parent_path());
  fs::copy_file(DERUVIVE_PLAN_BINARY, alone);

  EXPECT_EQ(RunProgram(workspace, alone, "--version").status, 0);
  const PlanOutcome table = RunProgram(workspace, alone, "size STUDY1.DAT --tests all");
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out, RunPlan(workspace, "size STUDY1.DAT --tests all").out);

  // Refused before anything is computed or printed, the module named.
  for (const std::string& plotted :
       {kPlotRun + "p.png", std::string("power STUDY1.DAT --sizes 50:200:50 --plot p.svg"),
        std::string("simulate STUDY1.DAT --sizes 100 --replicates 10 --plot p.pdf")}) {
    SCOPED_TRACE(plotted);
    const PlanOutcome refused = RunProgram(workspace, alone, plotted);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("the plotting module deruvive-plot.so is not in " +
                               fs::canonical(alone.parent_path()).string()),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Count(refused.err, "\n"), 1) << refused.err;
  }
  for (const char* name : {"p.png", "p.svg", "p.pdf"}) EXPECT_FALSE(workspace.Exists(name));
}

TEST(PlotModule, AModuleThatCannotBeLoadedIsNamedWithTheReason) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", support::kExampleInputFile);
  fs::copy_file(DERUVIVE_PLAN_BINARY, workspace.dir() / "deruvive-plan");
  workspace.Write("deruvive-plot.so", "not a shared object\n");
  const PlanOutcome refused =
      RunProgram(workspace, workspace.dir() / "deruvive-plan", kPlotRun + "p.svg");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("the plotting module " +
                             (fs::canonical(workspace.dir()) / "deruvive-plot.so").string() +
                             " cannot be loaded: "),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(workspace.Exists("p.svg"));
}

}  // namespace
}  // namespace deruvive::e2e
