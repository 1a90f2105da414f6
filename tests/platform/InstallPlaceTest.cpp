// Where a program keeps its files: beside it in a folder the user can write,
// in the user's own data folder when it is installed for everyone (marked so,
// or a folder the user cannot write).
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "platform/InstallPlace.h"
#include "platform/UserFolders.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/Unprivileged.h"

namespace pictaro::platform {
namespace {

using test::EveryEntry;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

int ModeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// HOME and the XDG base folders of the test process, put back afterwards.
class UserFoldersEnv : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : Names) {
      const char* value = std::getenv(name);
      FSaved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    setenv("HOME", (FTemp / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (FTemp / "data").c_str(), 1);
  }
  void TearDown() override {
    for (size_t i = 0; i < Names.size(); ++i) {
      if (FSaved[i]) {
        setenv(Names[i], FSaved[i]->c_str(), 1);
      } else {
        unsetenv(Names[i]);
      }
    }
  }
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

  static constexpr std::array<const char*, 3> Names = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
  TempDir FTemp;
  std::vector<std::optional<std::string>> FSaved;
};

using UserFolders = UserFoldersEnv;

// The base directory rules: a variable counts only when it is an absolute path.
TEST_F(UserFolders, BaseFoldersFollowTheirVariablesOnlyWhenAbsolute) {
  const std::string home = FTemp / "home";
  struct Case {
    std::optional<std::string> Value;
    std::string Data;
    std::string Config;
  };
  const std::vector<Case> cases = {
      {FTemp / "xdg", FTemp / "xdg", FTemp / "xdg"},
      {FTemp / "xdg/", FTemp / "xdg", FTemp / "xdg"},
      {std::nullopt, home + "/.local/share", home + "/.config"},
      {"", home + "/.local/share", home + "/.config"},
      {"relative/folder", home + "/.local/share", home + "/.config"},
  };
  for (const Case& c : cases) {
    Set("XDG_DATA_HOME", c.Value);
    Set("XDG_CONFIG_HOME", c.Value);
    EXPECT_EQ(DataHome(), c.Data) << c.Value.value_or("(unset)");
    EXPECT_EQ(ConfigHome(), c.Config) << c.Value.value_or("(unset)");
  }
  // Without HOME, the home folder of the account.
  unsetenv("HOME");
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(HomeDir(), account->pw_dir);
}

using InstallPlaces = UserFoldersEnv;

TEST_F(InstallPlaces, AWritableProgramFolderKeepsEverythingBesideTheProgram) {
  mkdir((FTemp / "program").c_str(), 0755);
  for (const std::string& folder : {FTemp / "program", FTemp / "program/"}) {
    const InstallPlace place = FindInstallPlace(folder, "pictaro");
    EXPECT_FALSE(place.ForEveryone);
    EXPECT_EQ(place.ProgramDir, FTemp / "program");
    EXPECT_EQ(place.DataDir, FTemp / "program");
  }
  // Nothing is made in the user's data folder for it.
  EXPECT_FALSE(DirectoryExists(FTemp / "data"));
}

// The package marks its folder, so that even root, who may write anywhere,
// keeps the user's files out of the system's folders.
TEST_F(InstallPlaces, AMarkedProgramFolderKeepsTheUsersFilesInTheirDataFolder) {
  const std::string program = FTemp / "program";
  mkdir(program.c_str(), 0755);
  WriteBytes(program + "/" + ForEveryoneMarker);
  struct Case {
    std::optional<std::string> DataHome;
    std::string Expected;
  };
  const std::vector<Case> cases = {
      {FTemp / "data", FTemp / "data/morvane"},
      {std::nullopt, FTemp / "home/.local/share/morvane"},
      {"relative", FTemp / "home/.local/share/morvane"},
  };
  for (const Case& c : cases) {
    Set("XDG_DATA_HOME", c.DataHome);
    const InstallPlace place = FindInstallPlace(program, "morvane");
    EXPECT_TRUE(place.ForEveryone);
    EXPECT_EQ(place.ProgramDir, program);
    EXPECT_EQ(place.DataDir, c.Expected);
    // Made at the first start, for this user's eyes only.
    EXPECT_TRUE(DirectoryExists(c.Expected));
    EXPECT_EQ(ModeOf(c.Expected), 0700);
  }
  EXPECT_EQ(EveryEntry(program), std::vector<std::string>{ForEveryoneMarker});
}

// A data folder the user has already (an earlier start, or made by hand) is
// used as it is: nothing in it is touched, its mode neither.
TEST_F(InstallPlaces, AnExistingDataFolderIsUsedAsItIs) {
  const std::string program = FTemp / "program";
  mkdir(program.c_str(), 0755);
  WriteBytes(program + "/" + ForEveryoneMarker);
  mkdir((FTemp / "data").c_str(), 0755);
  mkdir((FTemp / "data/pictaro").c_str(), 0750);
  WriteBytes(FTemp / "data/pictaro/pictaro.ini", "[Options]\r\nThumbSize=80\r\n");

  const InstallPlace place = FindInstallPlace(program, "pictaro");
  EXPECT_EQ(place.DataDir, FTemp / "data/pictaro");
  EXPECT_EQ(ModeOf(place.DataDir), 0750);
  EXPECT_EQ(EveryEntry(place.DataDir), std::vector<std::string>{"pictaro.ini"});
  EXPECT_EQ(ReadBytes(place.DataDir + "/pictaro.ini"), "[Options]\r\nThumbSize=80\r\n");
}

// A folder the user cannot write (a program installed under /usr). Root can
// write to any folder, so a root test process asks an unprivileged child.
TEST_F(InstallPlaces, AProgramFolderTheUserCannotWriteIsInstalledForEveryone) {
  const std::string program = FTemp / "program";
  const std::string data = FTemp / "data";
  mkdir(program.c_str(), 0555);
  mkdir(data.c_str(), 0700);
  if (geteuid() == 0) {
    // The unprivileged user must reach the folders and own its data home.
    chmod(FTemp.Path().c_str(), 0755);
    ASSERT_EQ(chown(data.c_str(), test::NobodyId, test::NobodyId), 0);
  }
  EXPECT_TRUE(test::AsUnprivilegedUser([&] {
    const InstallPlace place = FindInstallPlace(program, "pictaro");
    return place.ForEveryone && place.DataDir == data + "/pictaro";
  }));
  EXPECT_TRUE(DirectoryExists(data + "/pictaro"));
  EXPECT_EQ(ModeOf(data + "/pictaro"), 0700);
  EXPECT_TRUE(EveryEntry(program).empty());
}

}  // namespace
}  // namespace pictaro::platform
