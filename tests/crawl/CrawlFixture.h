// What the crawl's tests share: a program folder with its Temp and Projects
// folders, the crawl engine on a project list and settings of the test's own
// (no window), a registry of the test's own (job identifiers), and a job queue
// that records jobs instead of writing them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "crawl/Crawl.h"
#include "crawl/NewProject.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "projects/Proj.h"
#include "projects/ProjectFolder.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/crawl/CrawlProgram.h"
#include "tests/jobs/FakeJobs.h"

namespace pictaro::test {

constexpr const char* GalleryStart = "http://host/gallery/index.html";

class CrawlTest : public testing::Test {
 protected:
  CrawlTest() {
    setenv("XDG_CONFIG_HOME", (FTemp / "config").c_str(), 1);
    // New jobs are 20000001 on; the tests' own projects use 1000000X.
    platform::RegWriteDword(platform::Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID",
                            0x20000000);
    std::filesystem::create_directories(FTemp / "program");
  }

  // Start-up: the projects of the folder listed.
  void StartUp() { FProgram.ListProjects(); }
  // The program started again on the same folders and download manager.
  std::unique_ptr<CrawlProgram> Restart(TJobQueue& jobs) {
    auto program = std::make_unique<CrawlProgram>(FTemp / "program", jobs);
    program->ListProjects();
    return program;
  }

  std::string TempFolder() const { return FSettings.TempDir; }
  std::string ProjectDir(const std::string& name) const {
    return FTemp / ("program/Projects/" + name + "/");
  }

  // A project as the new-project dialog leaves it: the start link only, 2
  // levels, 20 pages, 60 pictures.
  static TProj MakeProject(const std::string& startJob = "10000001",
                           const std::string& startUrl = GalleryStart) {
    TProj proj;
    proj.Links.AddUrl(startUrl).JobId = startJob;
    proj.ScanUpper = true;
    proj.MaxLevels = 2;
    proj.MaxPages = 20;
    proj.MaxImages = 60;
    return proj;
  }
  // Writes a project's folder and Project.dat; listed by StartUp or added with
  // AddProject.
  void WriteProjectFolder(const std::string& name, const TProj& proj) {
    std::filesystem::create_directories(FTemp / ("program/Projects/" + name));
    SaveProject(proj, FTemp / ("program/Projects/" + name + "/Project.dat"));
  }
  TProjectEntry& AddProject(const std::string& name, const TProj& proj = MakeProject()) {
    WriteProjectFolder(name, proj);
    return FProjects.AddFolder(FSettings.ProjDir, name);
  }
  TProj LoadSaved(const std::string& name) const {
    return std::move(*LoadProject(ProjectDir(name) + "Project.dat"));
  }

  // A delivered page: the bytes in Temp as JobId.htm.
  void Deliver(const std::string& jobId, const std::string& html) const {
    WriteBytes(TempFolder() + jobId + ".htm", html);
  }
  void DeliverFixture(const std::string& jobId, const std::string& fixture) const {
    const char* root = std::getenv("PICTARO_TEST_DATA");
    Deliver(jobId, ReadBytes(std::string(root ? root : "") + "/crawl/" + fixture));
  }
  bool PageWaits(const std::string& jobId) const {
    return platform::FileExists(TempFolder() + jobId + ".htm");
  }

  test::TempDir FTemp;
  FakeJobs FJobs;
  CrawlProgram FProgram{FTemp / "program", FJobs};
  TProjectList& FProjects = FProgram.Projects;
  TCrawlSettings& FSettings = FProgram.Settings;
  TCrawl& FCrawl = FProgram.Crawl;
};

}  // namespace pictaro::test
