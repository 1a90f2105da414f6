// pictaro-probe project FILE, run as the user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Files.h"
#include "projects/Proj.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::TempDir;

struct ProbeRun {
  int Status = -1;
  std::string Out;
  std::string Err;
};

// Runs the probe with the arguments (paths of a test folder, no quoting needed).
ProbeRun Probe(const TempDir& dir, const std::string& args) {
  const std::string errFile = dir / "stderr.txt";
  const std::string command = std::string(PICTARO_PROBE) + " " + args + " 2>" + errFile;
  ProbeRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    run.Out.append(buffer, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_TRUE(platform::ReadWholeFile(errFile, run.Err));
  return run;
}

TEST(ProbeProject, PrintsTheProjectAsJson) {
  TempDir dir;
  TProj proj;
  TLink& start = proj.Links.AddUrl("http://host/");
  start.JobId = "10000001";
  start.Done = true;
  proj.Links.AddUrl("http://host/\xE9t\xE9 \"1\".jpg").Level = 1;
  proj.ScanUpper = true;
  proj.MaxLevels = 2;
  proj.MaxPages = 20;
  proj.MaxImages = 300;
  proj.CurrPages = -1;
  proj.CurrImages = 1;
  SaveProject(proj, dir / "Project.dat");

  const ProbeRun run = Probe(dir, "project " + (dir / "Project.dat"));
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            R"({"ScanUpper":true,"MaxLevels":2,"MaxPages":20,"MaxImages":300,"CurrPages":-1,)"
            R"("CurrImages":1,"Links":[{"Url":"http://host/","Level":0,"JobId":"10000001",)"
            R"("Done":true},{"Url":"http://host/\u00e9t\u00e9 \"1\".jpg","Level":1,"JobId":"",)"
            R"("Done":false}]})"
            "\n");
  EXPECT_EQ(run.Err, "");
}

TEST(ProbeProject, LoadErrorGoesToStandardError) {
  TempDir dir;
  const std::string path = dir / "Project.dat";
  ASSERT_TRUE(platform::WriteFileAtomic(path, WriteProject(TProj{}).substr(0, 18)));
  const struct {
    std::string Args;
    int Status;
    std::string Err;
  } cases[] = {
      {"project " + path, 1, "Error reading TProj.Links: Stream read error\n"},
      {"project " + (dir / "none.dat"), 1, "Cannot open file " + (dir / "none.dat") + "\n"},
      {"project", 2, "usage: pictaro-probe project FILE\n"},
  };
  for (const auto& c : cases) {
    const ProbeRun run = Probe(dir, c.Args);
    EXPECT_EQ(run.Status, c.Status) << c.Args;
    EXPECT_EQ(run.Out, "") << c.Args;
    EXPECT_EQ(run.Err, c.Err) << c.Args;
  }
}

}  // namespace
}  // namespace pictaro
