/*
 * Runs MakeIndexPage on real files in a temporary folder and compares the page it writes, the
 * status text, the names it reports and the files left behind. Tests share one fixture: they fill
 * the project folder, call Build, then look at FPage, FStatus and FListedNames, which hold what
 * the build left. Page texts are compared byte for byte, so a change in the page's layout has to
 * be repeated in the constants and entry strings here. A build may rename or delete files in the
 * folder, so tests that run several cases empty it between them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gallery/Indexer.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::TempDir;

const std::string ImgExt = "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX";
const std::string Header =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n"
    "<html>\r\n"
    "<body BGCOLOR=\"#FFFFFF\" LEFTMARGIN=\"0\" RIGHTMARGIN=\"0\" TOPMARGIN=\"0\" "
    "BOTTOMMARGIN=\"0\">\r\n"
    "<center>\r\n";
const std::string Footer = "</center></body></html>\r\n";

// The temporary stream is closed at the end of the statement, so the file has its full size before
// a build lists the folder. An existing file is overwritten.
void WriteFile(const std::string& path, size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// A project folder "proj/" and the index page beside it.
class IndexPage : public testing::Test {
 protected:
  IndexPage() { mkdir(FFolder.c_str(), 0755); }

  // Reads the page back into FPage only after MakeIndexPage returns. When it throws, FPage keeps
  // the earlier page, and FStatus keeps its old text unless the build set it, so a test that
  // checks for silence clears FStatus first.
  int Build(const std::string& buildFolder, int limit = 0, const std::string& separator = ".") {
    TIndexPageOptions options;
    options.IndexFile = FIndexFile;
    options.ImgExt = FImgExt;
    options.CountLimit = limit;
    options.DecimalSeparator = separator;
    options.SetStatusText = [this](const std::string& text) { FStatus = text; };
    options.Listed = &FListedNames;
    const int count = MakeIndexPage(buildFolder, 64, options);
    EXPECT_TRUE(platform::ReadWholeFile(FIndexFile, FPage));
    return count;
  }
  int Build() { return Build(FFolder); }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : platform::ListDirectory(FFolder)) names.push_back(entry.Name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // The names in the entries' alternative texts, in the page's order.
  std::vector<std::string> InPageOrder() const {
    std::vector<std::string> names;
    // Each entry's text runs from after alt=" (5 characters) to the "></a> that closes it. Cutting
    // at the last " (" drops only the size: "cat.jpg (12.5 Kb)" gives "cat.jpg", and a name that
    // itself holds " (" stays whole. Names come back as escaped in the page.
    for (size_t at = FPage.find("alt=\""); at != std::string::npos; at = FPage.find("alt=\"", at)) {
      at += 5;
      const std::string alt = FPage.substr(at, FPage.find("\"></a>", at) - at);
      names.push_back(alt.substr(0, alt.rfind(" (")));
    }
    return names;
  }
  // The same, sorted.
  std::vector<std::string> Listed() const {
    std::vector<std::string> names = InPageOrder();
    std::sort(names.begin(), names.end());
    return names;
  }

  // FRoot must stay declared before the two paths, which are initialised from it. FFolder ends in
  // a slash so names can be appended directly, and the index file lies outside it, so Files()
  // never shows the page.
  TempDir FRoot;
  const std::string FFolder = FRoot / "proj/";
  const std::string FIndexFile = FRoot / "PicIdx.htm";
  std::string FImgExt = ImgExt;
  std::string FPage, FStatus;
  std::vector<std::string> FListedNames;
};

TEST_F(IndexPage, NoPicturesGiveTheEmptyPage) {
  for (const std::string& buildFolder :
       {FFolder, FRoot / "missing/", std::string(), std::string("/")}) {
    // Cleared so that each status is known to come from this case's build and not from the one
    // before.
    FStatus.clear();
    EXPECT_EQ(Build(buildFolder, 7), 0) << buildFolder;
    EXPECT_EQ(FPage, Header + Footer) << buildFolder;
    EXPECT_EQ(FStatus, "0 picture(s) of 7") << buildFolder;
  }
}

TEST_F(IndexPage, EntryBytes) {
  WriteFile(FFolder + "cat.jpg", 12800);
  EXPECT_EQ(Build(), 1);
  const std::string ref = "file://" + FFolder + "cat.jpg";
  EXPECT_EQ(FPage, Header + "<a href=\"" + ref + "\"><img src=\"" + ref +
                       "\" width=\"64\" height=\"64\" border=\"0\" VSPACE=\"2\" HSPACE=\"3\""
                       " alt=\"cat.jpg (12.5 Kb)\"></a>" +
                       Footer);
}

// The cases fix the tidying rules: .nfo files are deleted, the project file is kept but not listed
// in either letter case, and a name without a known picture extension gets .gif appended. When
// that name is taken, a number goes before the .gif: with x.cgi.gif present, x.cgi becomes
// x.cgi(1).gif.
TEST_F(IndexPage, TidiesThenLists) {
  const struct {
    std::vector<std::string> Before;
    std::vector<std::string> After;   // sorted
    std::vector<std::string> Listed;  // sorted
  } cases[] = {
      {{"Photo.JPG"}, {"Photo.JPG"}, {"Photo.JPG"}},
      {{"readme.nfo", "INFO.NFO"}, {}, {}},
      {{"project.dat", "a.png"}, {"a.png", "project.dat"}, {"a.png"}},
      {{"PROJECT.DAT"}, {"PROJECT.DAT"}, {}},
      {{"show.php"}, {"show.php.gif"}, {"show.php.gif"}},
      {{"pic", "pic.gif"}, {"pic(1).gif", "pic.gif"}, {"pic(1).gif", "pic.gif"}},
      {{"x.cgi", "x.cgi.gif"}, {"x.cgi(1).gif", "x.cgi.gif"}, {"x.cgi(1).gif", "x.cgi.gif"}},
      {{"a.Jpeg", "b.tiff", "c.pcx"}, {"a.Jpeg", "b.tiff", "c.pcx"}, {"a.Jpeg", "b.tiff", "c.pcx"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(FFolder);
    mkdir(FFolder.c_str(), 0755);
    for (const std::string& name : c.Before) WriteFile(FFolder + name, 10);
    EXPECT_EQ(Build(), static_cast<int>(c.Listed.size())) << c.Before.front();
    EXPECT_EQ(Files(), c.After) << c.Before.front();
    EXPECT_EQ(Listed(), c.Listed) << c.Before.front();
  }
}

TEST_F(IndexPage, TheBuildTellsTheNamesListedInThePagesOrder) {
  for (const char* name : {"b.jpg", "a.gif", "Project.dat", "c", "z.png", "m.jpeg"}) {
    WriteFile(FFolder + name, 10);
  }
  // Five of the six files are listed: "c" counts as c.gif, and Project.dat is left out. The order
  // itself is not fixed here, only that the reported names and the page agree on it.
  EXPECT_EQ(Build(), 5);
  EXPECT_EQ(FListedNames, InPageOrder());
  EXPECT_EQ(FListedNames.size(), 5u);
  // A build for no project lists nothing.
  EXPECT_EQ(Build(""), 0);
  EXPECT_TRUE(FListedNames.empty());
}

TEST_F(IndexPage, ListInLowerCaseStillKnowsPictures) {
  FImgExt = "gif,jpg";
  WriteFile(FFolder + "a.JPG", 1);
  WriteFile(FFolder + "b.png", 1);
  EXPECT_EQ(Build(), 2);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.JPG", "b.png.gif"}));
}

// Each entry has an extension for which a plain visible file would be renamed or deleted, so one
// that is wrongly tidied goes missing under its old name. lstat looks at the links themselves, and
// the last check makes sure the file they point to was not removed through them.
TEST_F(IndexPage, HiddenSystemEntriesAndFoldersAreLeftAlone) {
  WriteFile(FFolder + ".hidden.txt", 5);
  WriteFile(FFolder + ".old.nfo", 5);
  mkdir((FFolder + "sub.txt").c_str(), 0755);
  mkfifo((FFolder + "pipe.txt").c_str(), 0644);
  WriteFile(FRoot / "outside.txt", 5);
  ASSERT_EQ(symlink((FRoot / "outside.txt").c_str(), (FFolder + "link.nfo").c_str()), 0);
  ASSERT_EQ(symlink((FRoot / "outside.txt").c_str(), (FFolder + "link.txt").c_str()), 0);

  EXPECT_EQ(Build(), 0);
  EXPECT_EQ(FPage, Header + Footer);
  struct stat st {};
  for (const char* name :
       {".hidden.txt", ".old.nfo", "sub.txt", "pipe.txt", "link.nfo", "link.txt"})
    EXPECT_EQ(lstat((FFolder + name).c_str(), &st), 0) << name;
  EXPECT_TRUE(platform::FileExists(FRoot / "outside.txt"));
}

TEST_F(IndexPage, SizesInKb) {
  // Sizes are divided by 1024 and given one decimal. 1279 is 1.249 and gives 1.2, while 1280 is
  // exactly 1.25 and must give 1.3, where rounding halves to even would give 1.2. The unit stays
  // Kb even at 1024.0. A size cut to 32 bits would show the last case as 1048576.5.
  const struct {
    std::uint64_t Size;
    const char* Separator;
    const char* Text;
  } cases[] = {
      {1536, ".", "(1.5 Kb)"},
      {0, ".", "(0.0 Kb)"},
      {12800, ".", "(12.5 Kb)"},
      {1075, ".", "(1.0 Kb)"},
      {1126, ".", "(1.1 Kb)"},
      {1536, ",", "(1,5 Kb)"},
      {1536, "", "(1.5 Kb)"},  // the locale's, which is the C locale's here
      {1279, ".", "(1.2 Kb)"},
      {1280, ".", "(1.3 Kb)"},  // halves round up
      {1023 * 1024 + 1000, ".", "(1024.0 Kb)"},
      // Beyond 32 bits the size is still the file's size.
      {(std::uint64_t{5} << 30) + 512, ".", "(5242880.5 Kb)"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(FFolder);
    mkdir(FFolder.c_str(), 0755);
    WriteFile(FFolder + "p.gif", 0);
    ASSERT_EQ(truncate((FFolder + "p.gif").c_str(), static_cast<off_t>(c.Size)), 0);  // sparse
    Build(FFolder, 0, c.Separator);
    EXPECT_NE(FPage.find(std::string("alt=\"p.gif ") + c.Text + "\"></a>"), std::string::npos)
        << c.Size << " " << FPage;
  }
}

// The total shown is the larger of the limit and the pictures found, so 15 pictures against a
// limit of 12 read "15 of 15".
TEST_F(IndexPage, StatusCountsAgainstTheProjectsPictures) {
  const struct {
    int Pictures, Limit;
    const char* Status;
  } cases[] = {
      {5, 12, "5 picture(s) of 12"}, {15, 12, "15 picture(s) of 15"}, {0, 0, "0 picture(s) of 0"}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(FFolder);
    mkdir(FFolder.c_str(), 0755);
    for (int i = 0; i < c.Pictures; ++i) WriteFile(FFolder + std::to_string(i) + ".jpg", 1);
    EXPECT_EQ(Build(FFolder, c.Limit), c.Pictures);
    EXPECT_EQ(FStatus, c.Status);
  }
}

TEST_F(IndexPage, HostileNameStaysInsideItsAttributes) {
  const std::string name = "x\"><img src=y onerror=alert(1)>&'%#?.jpg";
  WriteFile(FFolder + name, 1024);
  ASSERT_TRUE(platform::FileExists(FFolder + name));
  EXPECT_EQ(Build(), 1);
  // Quotes, angle brackets and ampersands are escaped in both attributes; the apostrophe can stay
  // because the attributes use double quotes. Only the address also encodes %, # and ?, since a
  // bare # or ? would end the path there. The alternative text shows them as they are.
  const std::string escaped = "x&quot;&gt;&lt;img src=y onerror=alert(1)&gt;&amp;'";
  const std::string ref = "file://" + FFolder + escaped + "%25%23%3F.jpg";
  const std::string alt = escaped + "%#?.jpg";
  EXPECT_EQ(FPage, Header + "<a href=\"" + ref + "\"><img src=\"" + ref +
                       "\" width=\"64\" height=\"64\" border=\"0\" VSPACE=\"2\" HSPACE=\"3\""
                       " alt=\"" +
                       alt + " (1.0 Kb)\"></a>" + Footer);
}

// The first build turns b into b.gif and c.htm into c.htm.gif and deletes d.nfo. The second must
// accept those names as they stand and not append or number again.
TEST_F(IndexPage, SecondBuildChangesNothing) {
  for (const char* name : {"a.jpg", "b", "c.htm", "d.nfo", "Project.dat"})
    WriteFile(FFolder + name, 3);
  EXPECT_EQ(Build(), 3);
  const std::vector<std::string> files = Files();
  const std::string first = FPage;
  EXPECT_EQ(Build(), 3);
  EXPECT_EQ(Files(), files);
  EXPECT_EQ(FPage, first);
}

TEST_F(IndexPage, FailuresLeaveThePreviousPage) {
  WriteFile(FFolder + "a.jpg", 3);
  Build();
  const std::string previous = FPage;
  FStatus.clear();

  WriteFile(FFolder + "b", 3);
  WriteFile(FFolder + "b.gif", 3);
  // With b.gif and b(1).gif to b(999).gif all taken, no name is left for "b" and the build must
  // throw. The page is then read straight from disk, because FPage was not refreshed.
  for (int n = 1; n <= 999; ++n) WriteFile(FFolder + "b(" + std::to_string(n) + ").gif", 0);
  EXPECT_THROW(Build(), Exception);
  EXPECT_EQ(test::ReadBytes(FIndexFile), previous);
  EXPECT_EQ(FStatus, "");

  TIndexPageOptions options;
  // An empty project folder leaves nothing to tidy, so the failure here comes from the page's own
  // folder not existing. The status must stay unset in this case too.
  options.IndexFile = FRoot / "missing/PicIdx.htm";
  options.SetStatusText = [this](const std::string& text) { FStatus = text; };
  EXPECT_THROW(MakeIndexPage("", 64, options), Exception);
  EXPECT_EQ(FStatus, "");
}

}  // namespace
}  // namespace pictaro
