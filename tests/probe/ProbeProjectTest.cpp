// pictaro-probe project FILE, run as the user runs it.
#include <gtest/gtest.h>

#include <string>

#include "platform/Files.h"
#include "projects/Proj.h"
#include "tests/TempDir.h"
#include "tests/probe/ProbeRun.h"

namespace pictaro {
namespace {

using test::Probe;
using test::ProbeRun;
using test::TempDir;

TEST(ProbeProject, PrintsTheProjectAsJson) {
  TempDir dir;
  TProj proj;
  TLink& start = proj.Links.AddUrl("http://host/");
  start.JobId = "10000001";
  start.Done = true;
  proj.Links.AddUrl("http://host/\xE9t\xE9 \"1\".jpg").Level = 1;
  // The six values differ from one another, so two properties swapped on the way would show.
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
  // Signature (4 bytes), class name (6), empty name (1), "Links" (6) and the collection's type
  // byte (1) make 18. The cut therefore falls inside the Links value, and the message names that
  // property.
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
  // Status 1 stands for a file that cannot be loaded and 2 for a wrong command line; neither may
  // leave anything on standard output.
  for (const auto& c : cases) {
    const ProbeRun run = Probe(dir, c.Args);
    EXPECT_EQ(run.Status, c.Status) << c.Args;
    EXPECT_EQ(run.Out, "") << c.Args;
    EXPECT_EQ(run.Err, c.Err) << c.Args;
  }
}

}  // namespace
}  // namespace pictaro
