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

// deruvive-plan copied into `folder`, with the twin that draws its plots
// when it is linked statically.
fs::path CopyProgram(const fs::path& folder) {
  fs::create_directories(folder);
  fs::copy_file(DERUVIVE_PLAN_BINARY, folder / "deruvive-plan");
#ifdef DERUVIVE_PLOTTING_BINARY
  fs::copy_file(DERUVIVE_PLOTTING_BINARY, folder / "deruvive-plan-plot");
#endif
  return folder / "deruvive-plan";
}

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
  const fs::path alone = CopyProgram(workspace.dir() / "bin");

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
  const fs::path program = CopyProgram(workspace.dir());
  workspace.Write("deruvive-plot.so", "not a shared object\n");
  const PlanOutcome refused = RunProgram(workspace, program, kPlotRun + "p.svg");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("the plotting module " +
                             (fs::canonical(workspace.dir()) / "deruvive-plot.so").string() +
                             " cannot be loaded: "),
            std::string::npos)
      << refused.err;
  EXPECT_FALSE(workspace.Exists("p.svg"));
}

// Linked statically, deruvive-plan has its plots drawn by deruvive-plan-plot;
// without it, a plot is refused as one without the module is, the program
// named, whichever way --plot is written, and everything else still runs.
TEST(PlotModule, WithoutThePlottingProgramAPlotIsRefusedAndNamesIt) {
#ifndef DERUVIVE_PLOTTING_BINARY
  GTEST_SKIP() << "deruvive-plan is linked to the shared libraries and loads the module itself";
#else
  Workspace workspace;
  workspace.Write("STUDY1.DAT", support::kExampleInputFile);
  const fs::path alone = workspace.dir() / "bin/deruvive-plan";
  fs::create_directories(alone.parent_path());
  fs::copy_file(DERUVIVE_PLAN_BINARY, alone);

  const PlanOutcome table = RunProgram(workspace, alone, "size STUDY1.DAT --tests all");
  EXPECT_EQ(table.status, 0);
  EXPECT_EQ(table.out, RunPlan(workspace, "size STUDY1.DAT --tests all").out);
  for (const std::string& plotted :
       {kPlotRun + "p.png", std::string("power STUDY1.DAT --plot=p.svg --sizes 50"),
        std::string("simulate STUDY1.DAT --sizes 100 --replicates 10 --plot p.pdf")}) {
    SCOPED_TRACE(plotted);
    const PlanOutcome refused = RunProgram(workspace, alone, plotted);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("the plotting program deruvive-plan-plot is not in " +
                               fs::canonical(alone.parent_path()).string()),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("cannot draw the plot file \"p."), std::string::npos) << refused.err;
    EXPECT_EQ(Count(refused.err, "\n"), 1) << refused.err;
  }
  for (const char* name : {"p.png", "p.svg", "p.pdf"}) EXPECT_FALSE(workspace.Exists(name));
#endif
}

}  // namespace
}  // namespace deruvive::e2e
