// The new-project dialog's OK: the project folder, its first job, Project.dat
// and the list's entry; and what it refuses before creating anything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "crawl/NewProject.h"
#include "tests/crawl/CrawlFixture.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;

// Runs CreateProject on a program folder in a temporary directory with a fake job queue, then
// compares what it left on disk, in the queue and in the project list. A test calls StartUp first;
// the constructor has by then reset the job counter, so identifiers can be compared as literals.
// The tests hold CreateProject to an order: check the name and address, make the folder, submit
// the start page's job, then write Project.dat. Refusals are checked by their text and by
// comparing AllFiles from before and after.
class NewProject : public CrawlTest {
 protected:
  NewProject() {
    // A fresh counter: the first job is 10000001.
    platform::RegWriteString(platform::Hive::CurrentUser, "Software\\Zelmor\\Pictaro", "NextID",
                             "none");
  }

  // Every entry under the program folder, hidden ones included.
  std::set<std::string> AllFiles() const {
    // A sorted set, so two snapshots compare equal whatever order the directory is walked in. It
    // holds paths, not contents.
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(FTemp / "program")) {
      files.insert(entry.path().string());
    }
    return files;
  }

  // Passes no confirm callback, so with the option off an https address is refused without a
  // question. "no error" means the project was really created and stays for the rest of the test.
  std::string ErrorOf(const TNewProjectFields& fields) {
    try {
      CreateProject(FProjects, FSettings, fields, FJobs);
    } catch (const std::exception& error) {
      return error.what();
    }
    return "no error";
  }
};

TEST_F(NewProject, TheDefaultsMakeTheFirstProjectFile) {
  StartUp();
  TNewProjectFields fields;
  fields.Name = "Gallery";
  fields.Url = "http://host/";

  TProjectEntry& entry = CreateProject(FProjects, FSettings, fields, FJobs);

  const char* root = std::getenv("PICTARO_TEST_DATA");
  // Compared byte for byte: a change to a default, to the first job's identifier or to the file
  // format would show here.
  EXPECT_EQ(ReadBytes(ProjectDir("Gallery") + "Project.dat"),
            ReadBytes(std::string(root ? root : "") + "/projects/NewProject.dat"));
  ASSERT_EQ(FJobs.Submitted.size(), 1u);
  const TNMJob& job = FJobs.Submitted[0];
  EXPECT_EQ(job.JobId, "10000001");
  EXPECT_EQ(job.Url, "http://host/");
  EXPECT_EQ(job.Title, "<Pictaro: Gallery>");
  EXPECT_EQ(job.LocalFolder, TempFolder());
  EXPECT_EQ(job.LocalFile, "10000001.htm");
  EXPECT_EQ(entry.Caption, "Gallery");
  EXPECT_TRUE(entry.Active());
  EXPECT_EQ(FProjects.Find("Gallery"), &entry);
}

TEST_F(NewProject, TheFieldsAreStoredAsGiven) {
  StartUp();
  TNewProjectFields fields;
  fields.Name = "Whole site";
  fields.Url = "  http://host/a b/  ";  // parsed without its blanks, kept with them
  fields.ScanUpper = false;
  fields.MaxLevels = 0;
  fields.MaxPages = 99;
  fields.MaxImages = 300;
  CreateProject(FProjects, FSettings, fields, FJobs);
  TProj saved = LoadSaved("Whole site");
  EXPECT_EQ(saved.Links.Items(0).Url, fields.Url);
  EXPECT_EQ(FJobs.Submitted[0].Url, fields.Url);
  EXPECT_FALSE(saved.ScanUpper);
  EXPECT_EQ(saved.MaxLevels, 0);
  EXPECT_EQ(saved.MaxPages, 99);
  EXPECT_EQ(saved.MaxImages, 300);
}

TEST_F(NewProject, RefusedBeforeAnythingIsCreated) {
  StartUp();
  fs::create_directories(ProjectDir("Existing"));
  WriteBytes(ProjectDir("Existing") + "p.jpg", "kept");
  const std::set<std::string> before = AllFiles();
  const struct {
    std::string name;
    std::string url;
    std::string error;
  } cases[] = {
      {"", "http://host/", "Project name required"},
      {"A", "http://", "Invalid URL"},
      {"A", "https://host/", "Invalid URL"},
      {"A", "", "Invalid URL"},
      {"Existing", "http://host/", "Cannot create directory"},
      {"a/b", "http://host/", "Cannot create directory"},
      {"../outside", "http://host/", "Cannot create directory"},
      {".", "http://host/", "Cannot create directory"},
      {"..", "http://host/", "Cannot create directory"},
      {".hidden", "http://host/", "Cannot create directory"},
      {std::string(256, 'n'), "http://host/", "Cannot create directory"},
      {std::string("a\0b", 3), "http://host/", "Cannot create directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TNewProjectFields fields;
    fields.Name = c.name;
    fields.Url = c.url;
    EXPECT_EQ(ErrorOf(fields), c.error);
  }
  EXPECT_EQ(AllFiles(), before);
  EXPECT_FALSE(fs::exists(FTemp / "program/outside"));
  EXPECT_TRUE(FJobs.Submitted.empty());
  EXPECT_EQ(FProjects.Count(), 0);
  // The longest name a folder can have is taken.
  TNewProjectFields longest;
  // One character below the refused 256: 255 bytes is the usual limit for a single file name on
  // Linux.
  longest.Name = std::string(255, 'n');
  longest.Url = "http://host/";
  EXPECT_EQ(ErrorOf(longest), "no error");
}

TEST_F(NewProject, AnHttpsStartPageAsksToTurnTheOptionOn) {
  StartUp();
  const std::set<std::string> before = AllFiles();
  std::vector<std::string> asked;
  // One answer is used up per question, no first and yes second, so the third CreateProject below
  // must get by without asking.
  std::vector<bool> answers = {false, true};
  const TConfirm confirm = [&](const std::string& question) {
    asked.push_back(question);
    const bool yes = answers.front();
    answers.erase(answers.begin());
    return yes;
  };
  TNewProjectFields fields;
  fields.Name = "Secure";
  // The capitals show that the scheme is recognised in either case and that the address is stored
  // as typed.
  fields.Url = "HTTPS://host/gallery/";

  // No: "Invalid URL" as ever, nothing created; none asked, none turned on.
  try {
    CreateProject(FProjects, FSettings, fields, FJobs, confirm);
    ADD_FAILURE() << "no error";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Invalid URL");
  }
  EXPECT_EQ(asked, std::vector<std::string>{ModernWebQuestion});
  EXPECT_FALSE(FSettings.ModernWeb);
  EXPECT_EQ(AllFiles(), before);

  // Yes: the option is on and the project made; nothing else is written.
  CreateProject(FProjects, FSettings, fields, FJobs, confirm);
  EXPECT_TRUE(FSettings.ModernWeb);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(LoadSaved("Secure").Links.Items(0).Url, "HTTPS://host/gallery/");
  ASSERT_EQ(FJobs.Submitted.size(), 1u);
  EXPECT_EQ(FJobs.Submitted[0].Url, "HTTPS://host/gallery/");
  // The option was switched on in FSettings alone; CreateProject does not write the settings file.
  EXPECT_FALSE(fs::exists(FTemp / "program/pictaro.ini"));

  // On, nothing more is asked.
  fields.Name = "Secure too";
  // The name differs because the folder Secure now exists and would be refused. The count staying
  // at 2 shows that the option is consulted before the question.
  CreateProject(FProjects, FSettings, fields, FJobs, confirm);
  EXPECT_EQ(asked.size(), 2u);
}

TEST_F(NewProject, OnlyAUsableHttpsAddressAsks) {
  StartUp();
  int asked = 0;
  const TConfirm yes = [&](const std::string&) { return ++asked > 0; };
  // In turn: no host, a port without a host, a port that is no number, another scheme, no scheme.
  // Turning the option on could not make these valid, so they fail without a question.
  for (const char* url : {"https://", "https://:443/", "https://h:port/", "ftps://h/", "h/x"}) {
    TNewProjectFields fields;
    fields.Name = "N";
    fields.Url = url;
    EXPECT_THROW(CreateProject(FProjects, FSettings, fields, FJobs, yes), Exception) << url;
  }
  EXPECT_EQ(asked, 0);
  EXPECT_FALSE(FSettings.ModernWeb);
  // Without a way to ask, an https start page is refused.
  TNewProjectFields fields;
  fields.Name = "N";
  fields.Url = "https://h/";
  EXPECT_THROW(CreateProject(FProjects, FSettings, fields, FJobs), Exception);
}

TEST_F(NewProject, AFailedSubmissionLeavesTheFolderWithoutProjectFile) {
  StartUp();
  FJobs.FailWhen = [](const TNMJob&) { return true; };
  TNewProjectFields fields;
  fields.Name = "Gallery";
  fields.Url = "http://host/";
  EXPECT_EQ(ErrorOf(fields), "Unable to write to 10000001.nmj");
  // The folder is made before the job is submitted and Project.dat after it, so a failure in
  // between leaves the folder alone and lists no project.
  EXPECT_TRUE(fs::is_directory(ProjectDir("Gallery")));
  EXPECT_FALSE(fs::exists(ProjectDir("Gallery") + "Project.dat"));
  EXPECT_EQ(FProjects.Count(), 0);
  // The leftover folder now blocks the same name: a second try stops at the folder, before
  // reaching the queue.
  EXPECT_EQ(ErrorOf(fields), "Cannot create directory");
}

}  // namespace
}  // namespace pictaro::test
