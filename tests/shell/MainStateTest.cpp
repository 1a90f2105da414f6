/*
 * Runs the main window's state against a recording view and fake jobs in a temp folder, and checks
 * its settings file, project list, index page and navigation. A test writes settings or project
 * folders first and then starts the state, which makes its folders before it loads. Results are
 * read from the state's getters, from what the view recorded, and from the files on disk. Where a
 * start must be repeated, a further state is built on the same folder, so pictaro.ini is what
 * carries values from one to the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <tuple>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "projects/Proj.h"
#include "shell/core/MainState.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/RecordingView.h"

namespace pictaro {
namespace {

using test::FakeJobs;
using test::ReadBytes;
using test::RecordingView;
using test::TempDir;
using test::WriteBytes;

// A program folder of the test's own, with the state of a main window started
// in it.
class MainState : public testing::Test {
 protected:
  // The folders come before the settings, as they do in the tests that build their own state.
  // Anything a test wants read at start must be on disk before this.
  void Start() {
    FState.SetUpFolders();
    FState.LoadSettings();
  }
  std::string Program(const std::string& name) const { return FProgram / name; }
  // Replaces the whole file, so earlier keys are gone. Each line passed in brings its own line
  // end.
  void WriteSettings(const std::string& lines) {
    WriteBytes(Program("pictaro.ini"), "[Options]\r\n" + lines);
  }
  std::string Settings() const { return ReadBytes(Program("pictaro.ini")); }
  // A project folder under the default projects directory, active when a start
  // URL is given.
  void MakeProject(const std::string& name, const std::string& startUrl = "") {
    const std::string folder = Program("Projects/" + name);
    std::filesystem::create_directories(folder);
    // Without a project file the folder is still listed, but as inactive and with no start URL.
    if (startUrl.empty()) return;
    TProj proj;
    proj.Links.AddUrl(startUrl).JobId = "10000001";
    // More than the files on disk, so that a status such as 0 picture(s) of 12 shows which number
    // came from the project file.
    proj.CurrImages = 12;
    SaveProject(proj, folder + "/Project.dat");
  }
  // Null when no project has this caption.
  TProjectEntry* Entry(const std::string& caption) { return FState.Projects().Find(caption); }

  TempDir FProgram;
  RecordingView FView;
  FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
};

TEST_F(MainState, FirstRunCreatesItsFoldersUsesDefaultsAndWritesAllFourKeys) {
  Start();
  EXPECT_TRUE(platform::DirectoryExists(Program("Temp")));
  EXPECT_TRUE(platform::DirectoryExists(Program("Projects")));
  EXPECT_EQ(FState.TempDir(), Program("Temp/"));
  EXPECT_EQ(FState.IndexFile(), Program("PicIdx.htm"));
  EXPECT_EQ(FState.ProjDir(), Program("Projects/"));
  EXPECT_EQ(FState.ImgExt(), "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX");
  EXPECT_EQ(FState.PageExt(), "HTM,HTML,ASP,PHTML,SHTML");
  EXPECT_EQ(FState.ThumbSize(), 64);
  // The pane is 28 wider than the thumbnails: 64 + 28 = 92.
  EXPECT_EQ(FView.IndexPaneWidth, 92);
  EXPECT_EQ(FView.Refreshes, 0);  // the first size builds the page but refreshes nothing
  EXPECT_TRUE(FState.Ready());

  FState.SaveSettings();
  // Compared as a whole, so the order of the keys, the line ends and the slash after the folder
  // are all fixed by this.
  EXPECT_EQ(Settings(), "[Options]\r\nProjDir=" + Program("Projects/") +
                            "\r\nImgExt=GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX\r\n"
                            "PageExt=HTM,HTML,ASP,PHTML,SHTML\r\nThumbSize=64\r\nModernWeb=0\r\n");
}

// Installed for everyone: the user's files in their data folder, the help page
// still beside the program.
TEST(MainStateInstalledForEveryone, WritableFilesFollowTheDataFolder) {
  TempDir program, data;
  RecordingView view;
  FakeJobs jobs;
  // The last argument is the folder for writable files. The fixture leaves it out, and there the
  // same files land beside the program.
  TMainState state(view, program.Path(), "pictaro", jobs, data.Path());
  state.SetUpFolders();
  state.LoadSettings();
  EXPECT_EQ(state.HelpFile(), program / "pictaro.htm");
  EXPECT_EQ(state.SettingsFile(), data / "pictaro.ini");
  EXPECT_EQ(state.TempDir(), data / "Temp/");
  EXPECT_EQ(state.IndexFile(), data / "PicIdx.htm");
  EXPECT_EQ(state.ProjDir(), data / "Projects/");
  state.SaveSettings();
  EXPECT_EQ(test::EveryEntry(data.Path()),
            (std::vector<std::string>{"PicIdx.htm", "Projects", "Temp", "pictaro.ini"}));
  // Shows that starting and saving put nothing beside the program, where the user may have no
  // right to write.
  EXPECT_TRUE(test::EveryEntry(program.Path()).empty());
}

TEST_F(MainState, SettingsAreNormalisedOnLoadAndWrittenBackSo) {
  const std::string pics = FProgram / "Pics";
  // The folder has no slash at its end and the extensions are in small letters; both are corrected
  // on loading, and the corrected form is what gets saved.
  WriteSettings("ProjDir=" + pics + "\r\nImgExt=jpg,gif\r\nPageExt=htm\r\nThumbSize=0\r\n");
  Start();
  EXPECT_EQ(FState.ProjDir(), pics + "/");
  EXPECT_TRUE(platform::DirectoryExists(pics));
  EXPECT_EQ(FState.ImgExt(), "JPG,GIF");
  EXPECT_EQ(FState.PageExt(), "HTM");
  EXPECT_EQ(FState.ThumbSize(), 0);
  EXPECT_EQ(FView.IndexPaneWidth, -1);  // nothing changed: the designed width stays
  FState.SaveSettings();
  EXPECT_EQ(Settings(), "[Options]\r\nProjDir=" + pics + "/\r\nImgExt=JPG,GIF\r\nPageExt=HTM\r\n" +
                            "ThumbSize=0\r\nModernWeb=0\r\n");
}

TEST_F(MainState, ExtensionListsAreUpperCasedHoweverTheyAreSet) {
  Start();
  FState.SetImgExt("jpg,Png");
  FState.SetPageExt("html,aSp");
  EXPECT_EQ(FState.ImgExt(), "JPG,PNG");
  EXPECT_EQ(FState.PageExt(), "HTML,ASP");
  // The crawl gets its own settings from the state, so it is checked that the upper-cased list
  // arrives there too and not just in the getter.
  EXPECT_EQ(FState.CrawlSettings().ImgExt, "JPG,PNG");  // what the crawl matches against
}

TEST_F(MainState, AnyThumbnailSizeFromTheFileIsKeptAndTheIndexPaneStaysSane) {
  // The width is the size plus 28, held between 0 and IndexPaneWidthMax: -5 gives 23, while -100
  // would give -72 and becomes 0. At the largest int the sum itself would overflow, so the limit
  // has to take effect before that. The smallest int is written as a subtraction because
  // 2147483648 does not fit an int, even with a minus in front.
  for (const auto& [text, size, width] : {std::tuple{"-5", -5, 23},
                                          {"-100", -100, 0},
                                          {"2147483647", 2147483647, IndexPaneWidthMax},
                                          {"-2147483648", -2147483647 - 1, 0}}) {
    SCOPED_TRACE(text);
    WriteSettings(std::string("ThumbSize=") + text + "\r\n");
    RecordingView view;
    TMainState state(view, FProgram.Path(), "pictaro", FJobs);
    state.SetUpFolders();
    state.LoadSettings();
    EXPECT_EQ(state.ThumbSize(), size);
    EXPECT_EQ(view.IndexPaneWidth, width);
    state.SaveSettings();
    // The size goes back to the file as it was read; the limits apply to the pane's width alone.
    EXPECT_NE(Settings().find(std::string("ThumbSize=") + text + "\r\n"), std::string::npos);
  }
}

TEST_F(MainState, ModernWebIsOnOnlyWhenTheFileSaysOne) {
  // The value is read as a number and compared with 1, so 2 and -1 are off although they are not
  // zero. Blanks around the number and the hexadecimal form are accepted; a word, an empty value
  // or a missing key counts as off.
  for (const auto& [line, on] : {std::pair{"ModernWeb=1", true},
                                 {"ModernWeb=0", false},
                                 {"ModernWeb=yes", false},
                                 {"ModernWeb=2", false},
                                 {"ModernWeb=-1", false},
                                 {"ModernWeb=", false},
                                 {"Other=1", false},
                                 {"ModernWeb= 1 ", true},
                                 {"ModernWeb=0x1", true}}) {
    SCOPED_TRACE(line);
    WriteSettings(std::string(line) + "\r\n");
    TMainState state(FView, FProgram.Path(), "pictaro", FJobs);
    state.SetUpFolders();
    state.LoadSettings();
    EXPECT_EQ(state.ModernWeb(), on);
  }
  WriteSettings("ModernWeb=1\r\n");
  Start();
  FState.SaveSettings();
  // The line break at the front makes sure the key starts its line and is not the tail of a longer
  // one.
  EXPECT_NE(Settings().find("\nModernWeb=1\r\n"), std::string::npos);
  FState.SetModernWeb(false);
  FState.SaveSettings();
  EXPECT_NE(Settings().find("\r\nModernWeb=0\r\n"), std::string::npos);
}

TEST_F(MainState, TheWindowsPlaceIsKeptInItsOwnSectionAfterTheOptions) {
  Start();
  EXPECT_FALSE(FState.WindowPlacement());  // a first start
  FState.SaveSettings();
  EXPECT_EQ(Settings().find("[Window]"), std::string::npos);  // not known: not written

  // The rectangle is left, top, width and height, not right and bottom, as the saved Width=1000
  // and Height=700 show. The 120 is the width of the list.
  FState.SetWindowPlacement({{40, 30, 1000, 700}, false, 120});
  FState.SaveSettings();
  EXPECT_EQ(Settings(), "[Options]\r\nProjDir=" + Program("Projects/") +
                            "\r\nImgExt=GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX\r\n"
                            "PageExt=HTM,HTML,ASP,PHTML,SHTML\r\nThumbSize=64\r\nModernWeb=0\r\n"
                            "[Window]\r\nLeft=40\r\nTop=30\r\nWidth=1000\r\nHeight=700\r\n"
                            "Maximized=0\r\nListWidth=120\r\n");

  RecordingView view;
  // A second state on the same folder stands for the next start of the program and has just the
  // file to go by.
  TMainState next(view, FProgram.Path(), "pictaro", FJobs);
  next.SetUpFolders();
  next.LoadSettings();
  ASSERT_TRUE(next.WindowPlacement());
  EXPECT_EQ(next.WindowPlacement()->Normal, (TRect{40, 30, 1000, 700}));
  EXPECT_EQ(next.WindowPlacement()->ListWidth, 120);
}

TEST_F(MainState, TheProjectCreatedLastIsKnownByName) {
  // Set before the start, so that what creating a project stores for the user goes into the temp
  // folder.
  setenv("XDG_CONFIG_HOME", (FProgram / "config").c_str(), 1);
  Start();
  EXPECT_EQ(FState.CreatedProject(), "");
  TNewProjectFields fields;
  fields.Name = "Cats";
  fields.Url = "http://host/cats/";
  TProjectEntry& entry = FState.CreateProject(fields);
  EXPECT_EQ(FState.CreatedProject(), "Cats");
  // The reference returned is the entry in the list itself, not a copy of it.
  EXPECT_EQ(&entry, Entry("Cats"));
  fields.Name = "";
  // An empty name is refused with an exception, and the name of the project created before stays
  // as it was.
  EXPECT_THROW(FState.CreateProject(fields), Exception);
  EXPECT_EQ(FState.CreatedProject(), "Cats");
}

TEST_F(MainState, ThumbSizeThatIsNoNumberReadsAsDefault) {
  // Text falls back to 64, unlike a number out of the ordinary such as -5, which is kept.
  WriteSettings("ThumbSize=big\r\n");
  Start();
  EXPECT_EQ(FState.ThumbSize(), 64);
}

TEST_F(MainState, SettingsThatCannotBeWrittenFailWithTheFileName) {
  Start();
  // A folder in the file's place makes the write fail even for a user whom file permissions do not
  // stop. It is made after the start, so loading is not disturbed.
  std::filesystem::create_directory(Program("pictaro.ini"));
  try {
    FState.SaveSettings();
    // Reached when saving did not throw; without it the test would pass silently.
    ADD_FAILURE() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + Program("pictaro.ini"));
  }
}

TEST_F(MainState, ListsEveryFolderAndGoesOnPastAnUnreadableProjectFile) {
  MakeProject("Active", "http://host/");
  MakeProject("Broken");
  // The file breaks off in the middle, which leads to the read error expected in the view.
  WriteBytes(Program("Projects/Broken/Project.dat"), "TPF0\x05TPr");
  MakeProject("Inactive");
  // Three things that must not be listed: a hidden folder, a plain file and a link to a folder.
  // The hidden one and the link's target hold good project files, so it is not their content that
  // keeps them out.
  MakeProject(".hidden", "http://host/");
  WriteBytes(Program("Projects/plain-file"));
  std::filesystem::create_directory_symlink(Program("Projects/Active"), Program("Projects/link"));
  Start();

  std::vector<std::string> captions;
  for (int i = 0; i < FState.Projects().Count(); ++i)
    captions.push_back(FState.Projects().Items(i).Caption);
  // Sorted because the order in which folders are found is not part of what is tested.
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Active", "Broken", "Inactive"}));
  EXPECT_TRUE(Entry("Active")->Active());
  EXPECT_FALSE(Entry("Broken")->Active());
  EXPECT_FALSE(Entry("Inactive")->Active());
  // One message for the one broken file, and that project is still listed, as inactive. The update
  // depth of 0 shows that the list was released again after the error.
  EXPECT_EQ(FView.Errors, std::vector<std::string>{"Stream read error"});
  EXPECT_EQ(FView.UpdateDepth, 0);
}

TEST_F(MainState, AnEmptyProjectsFolderGivesAnEmptyList) {
  Start();
  EXPECT_EQ(FState.Projects().Count(), 0);
  // Without a project the index pane still gets the real page, while the picture pane is blanked.
  FState.ShowEmptyIndex();
  EXPECT_EQ(FView.Shown(TPane::Index), FState.IndexFile());
  EXPECT_EQ(FView.Shown(TPane::Picture), "about:blank");
  EXPECT_EQ(FView.Status[0], "0 picture(s) of 0");
}

TEST_F(MainState, SelectingAProjectShowsItsPicturesStartUrlAndWatchesItsFolder) {
  MakeProject("Cats", "http://host/cats/");
  MakeProject("Dogs");
  WriteBytes(Program("Projects/Dogs/rex.jpg"), "jpeg");
  Start();

  FState.SelectionChanged(Entry("Cats"));
  EXPECT_EQ(FState.CurrProject(), "Cats");
  EXPECT_EQ(FView.Status[1], "http://host/cats/");
  // Nothing is on disk yet, and the 12 comes from the project file. Dogs has no such file, so the
  // picture found there serves as the total too: 1 of 1.
  EXPECT_EQ(FView.Status[0], "0 picture(s) of 12");
  EXPECT_EQ(FView.Watched, Program("Projects/Cats"));
  EXPECT_EQ(FView.Shown(TPane::Index), FState.IndexFile());

  FState.SelectionChanged(Entry("Dogs"));
  EXPECT_EQ(FView.Status[1], "");
  EXPECT_EQ(FView.Status[0], "1 picture(s) of 1");
  EXPECT_EQ(FView.Watched, Program("Projects/Dogs"));
  EXPECT_NE(ReadBytes(FState.IndexFile()).find("rex.jpg"), std::string::npos);
}

TEST_F(MainState, SelectingTheShownProjectAgainRebuildsNothing) {
  MakeProject("Cats", "http://host/cats/");
  Start();
  FState.SelectionChanged(Entry("Cats"));
  const size_t navigations = FView.Navigations.size();
  const int watchStarts = FView.WatchStarts;
  // A marker in place of the page: a rebuild of any kind would overwrite it.
  WriteBytes(FState.IndexFile(), "kept");

  // Taking the selection away clears the start URL but leaves the project shown. That is why
  // selecting it again restores the text without new navigation or a new watch.
  FState.SelectionChanged(nullptr);
  EXPECT_EQ(FView.Status[1], "");
  FState.SelectionChanged(Entry("Cats"));
  EXPECT_EQ(FView.Navigations.size(), navigations);
  EXPECT_EQ(FView.WatchStarts, watchStarts);
  EXPECT_EQ(ReadBytes(FState.IndexFile()), "kept");
  EXPECT_EQ(FView.Status[1], "http://host/cats/");
}

TEST_F(MainState, WithNoProjectShownTheProjectsFolderIsNeverTidied) {
  Start();
  // With no project shown its name is empty, and the folder path plus that name is the projects
  // folder itself. Clearing up there would hit the user's own files, so both must survive a resize
  // and a rebuild.
  WriteBytes(Program("Projects/notes.txt"), "mine");
  WriteBytes(Program("Projects/old.NFO"), "mine");
  FState.SetThumbSize(100);
  FState.SetChanged(true);
  FState.RebuildIndex(true);
  EXPECT_EQ(ReadBytes(Program("Projects/notes.txt")), "mine");
  EXPECT_EQ(ReadBytes(Program("Projects/old.NFO")), "mine");
  EXPECT_EQ(FView.IndexPaneWidth, 128);
  // One refresh from the new thumbnail size and one from the rebuild; marking a change does not
  // refresh by itself. The width follows the same sum: 100 + 28 = 128.
  EXPECT_EQ(FView.Refreshes, 2);
  EXPECT_EQ(ReadBytes(FState.IndexFile()).find("notes"), std::string::npos);
}

TEST_F(MainState, ARefreshThatFailsIsIgnored) {
  Start();
  FView.RefreshFails = true;
  // Both paths that refresh the view are tried, the resize and the rebuild, since either would
  // otherwise pass the view's failure on to its caller.
  EXPECT_NO_THROW(FState.SetThumbSize(32));
  EXPECT_NO_THROW(FState.RebuildIndex(true));
}

TEST_F(MainState, ChangingTheProjectsFolderRelistsAndTheSameFolderDoesNot) {
  MakeProject("Cats");
  Start();
  // Emptied so that any listing shows: if the same folder were listed again, Cats would be back in
  // the record.
  FView.Entries.clear();
  FState.SetProjDir(FState.ProjDir());
  EXPECT_TRUE(FView.Entries.empty());
  FState.SetProjDir(FProgram / "Other");
  EXPECT_EQ(FState.Projects().Count(), 0);
  // An empty folder name stands for the default one beside the program, where Cats is found again.
  FState.SetProjDir("");
  EXPECT_EQ(FState.ProjDir(), Program("Projects/"));
  EXPECT_EQ(FState.Projects().Count(), 1);
}

TEST_F(MainState, TheIndexPaneDivertsEveryNavigationButItsOwnPage) {
  Start();
  WriteBytes(Program("Projects/cat.jpg"), "jpeg");
  const struct {
    std::string url;
    bool cancel;
    std::string picture;
  } cases[] = {
      {FState.IndexFile(), false, ""},
      {"file://" + FState.IndexFile(), false, ""},
      {FProgram.Path() + "/PICIDX.HTM", false, ""},
      {Program("Projects/cat.jpg"), true, Program("Projects/cat.jpg")},
      {"http://host/cat.jpg", true, "about:blank"},
      {"", true, "about:blank"},
  };
  for (const auto& c : cases) {
    // Cleared for each row, so an empty result for the picture pane means that this navigation
    // sent nothing there.
    FView.Navigations.clear();
    EXPECT_EQ(FState.BeforeIndexNavigate(c.url), c.cancel) << c.url;
    EXPECT_EQ(FView.Shown(TPane::Picture), c.picture) << c.url;
    if (c.cancel) {
      // The address is remembered as given, even when the pane was blanked instead of showing it.
      EXPECT_EQ(FState.PictureFile(), c.url);
    }
  }
}

}  // namespace
}  // namespace pictaro
