/*
 * Checks the INI file reader and writer on real files in a temporary folder, one folder per test
 * or per damaged file. Values go in through IniFile and the resulting bytes are compared, or bytes
 * are stored directly and read through IniFile. Together the tests fix the file layout, the rules
 * for matching names and converting numbers, and what survives a failed write or damaged content.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "tests/FileBytes.h"
#include "tests/FileSizeLimit.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A section keeps the spelling it was created with, while a rewritten key takes the newest:
// "LocID" becomes "LOCID" but stays in its place before Referer.
TEST(Profile, WritesKeysInPlaceOrAppendedToTheirSection) {
  TempDir dir;
  const IniFile ini(dir / "job.nmj");
  ini.WriteString("LOCATIONS", "10000002", "http://a.example/");
  ini.WriteString("SETTINGS", "LocID", "10000002");
  ini.WriteString("SETTINGS", "Referer", "");
  ini.WriteString("locations", "X", "1");
  ini.WriteString("Settings", "LOCID", "10000009");
  EXPECT_EQ(ReadBytes(ini.FileName()),
            "[LOCATIONS]\r\n10000002=http://a.example/\r\nX=1\r\n"
            "[SETTINGS]\r\nLOCID=10000009\r\nReferer=\r\n");
}

// The input has bare line feeds and no line end after "m=2". The rewrite gives every line CR LF,
// which also keeps "[C]" from being joined to the last entry.
TEST(Profile, AppendedKeyGoesBeforeTheBlankLinesThatEndItsSection) {
  TempDir dir;
  const IniFile ini(dir / "a.ini");
  WriteBytes(ini.FileName(), "; note\n[A]\nk=1\n\n[B]\nm=2");
  ini.WriteString("a", "n", "3");
  ini.WriteString("C", "o", "4");
  EXPECT_EQ(ReadBytes(ini.FileName()),
            "; note\r\n[A]\r\nk=1\r\nn=3\r\n\r\n[B]\r\nm=2\r\n[C]\r\no=4\r\n");
}

// When two sections match, the first one answers: "key=second" stays hidden behind "some value".
// An entry above the first section cannot be reached with an empty section name, and an empty
// value is a value, not a reason for the default.
TEST(Profile, ReadsIgnoreCaseAndBlanksAndGiveDefaultsForWhatIsMissing) {
  TempDir dir;
  const IniFile ini(dir / "a.ini");
  EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
  WriteBytes(ini.FileName(),
             "k=outside\r\n[ Sec ]\r\n  Key \t=  some value \r\nEmpty=\r\n[sec]\r\nkey=second\r\n");
  EXPECT_EQ(ini.ReadString("SEC", "KEY", "def"), "some value");
  EXPECT_EQ(ini.ReadString("sec", "empty", "def"), "");
  EXPECT_EQ(ini.ReadString("sec", "other", "def"), "def");
  EXPECT_EQ(ini.ReadString("none", "key", "def"), "def");
  EXPECT_EQ(ini.ReadString("", "k", "def"), "def");
}

TEST(Profile, ReadReturnsAtMost1023Characters) {
  TempDir dir;
  const IniFile ini(dir / "a.ini");
  const std::string value(5000, 'v');
  ini.WriteString("S", "k", value);
  EXPECT_EQ(ini.ReadString("S", "k", ""), value.substr(0, ProfileValueMax));
}

TEST(Profile, ReadIntegerTakesDecimalOrHexadecimalAfter0x) {
  TempDir dir;
  const IniFile ini(dir / "a.ini");
  // Hexadecimal may use all 32 bits and is taken as two's complement, so 0xFFFFFFFF is -1, but
  // decimal must fit a signed int, so 2147483648 gives the default. The lowest int is written as a
  // subtraction because its digits without the sign do not fit an int.
  const struct {
    const char* Text;
    int Expected;
  } cases[] = {
      {"2", 2},
      {" 12 ", 12},
      {"-5", -5},
      {"+5", 5},
      {"0x7", 7},
      {"0X1f", 31},
      {"0xFFFFFFFF", -1},
      {"0x0000000A", 10},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 100},
      {"0x100000000", 100},
      {"0x", 100},
      {"abc", 100},
      {"12abc", 100},
      {"", 100},
      {"+-5", 100},
      {"0x-1", 100},
      {"1 2", 100},
      {"7.5", 100},
  };
  for (const auto& c : cases) {
    ini.WriteString("STATE", "State", c.Text);
    EXPECT_EQ(ini.ReadInteger("STATE", "State", 100), c.Expected) << '"' << c.Text << '"';
  }
  EXPECT_EQ(ini.ReadInteger("STATE", "missing", 100), 100);
  ini.WriteInteger("STATE", "State", -42);
  EXPECT_EQ(ini.ReadString("STATE", "State", ""), "-42");
}

TEST(Profile, AValueCannotAddLinesAndNamesThatWouldNotReadBackAreRefused) {
  TempDir dir;
  const IniFile ini(dir / "a.ini");
  ini.WriteString("SETTINGS", "LocalFile", "a.htm\r\nLocalFolder=/etc/");
  EXPECT_EQ(ini.ReadString("SETTINGS", "LocalFile", ""), "a.htmLocalFolder=/etc/");
  EXPECT_EQ(ini.ReadString("SETTINGS", "LocalFolder", "none"), "none");
  // Each of these would change meaning in the file: "a=b" would read back as key "a" with value
  // "b=v", and "[T]" would look like a section line.
  const struct {
    const char* Section;
    const char* Key;
  } refused[] = {{"S", "a=b"}, {"S", ""},    {"S", " "},  {"S", "[T]"},
                 {"S]", "k"},  {"S\n", "k"}, {"S", "k\r"}};
  for (const auto& r : refused) {
    EXPECT_THROW(ini.WriteString(r.Section, r.Key, "v"), Exception) << r.Section << r.Key;
  }
}

TEST(Profile, FailedWriteNamesTheFileAndLeavesNothingBehind) {
  TempDir dir;
  // Gives the text of the error, or "no exception", so that a write that wrongly succeeds shows up
  // as a plain mismatch.
  const auto errorOf = [](const IniFile& ini, const std::string& value) {
    try {
      ini.WriteString("S", "k", value);
    } catch (const Exception& e) {
      return e.Message();
    }
    return std::string("no exception");
  };
  const IniFile missingFolder(dir / "missing/job.nmj");
  EXPECT_EQ(errorOf(missingFolder, "v"), "Unable to write to " + missingFolder.FileName());

  // A disk that fills up while the new version is written keeps the old one.
  const IniFile ini(dir / "job.nmj");
  ini.WriteString("S", "k", "old");
  {
    test::FileSizeLimit limit(1024);
    EXPECT_EQ(errorOf(ini, std::string(1000, 'v') + std::string(1000, 'w')),
              "Unable to write to " + ini.FileName());
  }
  EXPECT_EQ(ReadBytes(ini.FileName()), "[S]\r\nk=old\r\n");
  // The single entry shows that no half-written file stays beside the old one.
  EXPECT_EQ(test::EveryEntry(dir.Path()), std::vector<std::string>{"job.nmj"});
}

TEST(Profile, BadInputReadsAsDefaultsAndARewriteKeepsEveryLine) {
  const std::string longLine(10 << 20, 'x');
  const std::string binary("\x01\xff\x00\x7f[\x80=\x00", 8);
  const struct {
    const char* Name;
    std::string Garbage;
  } cases[] = {
      {"garbage", "%%%% not an entry @@@"},
      {"no equals sign", "Key"},
      {"10 MB line", longLine},
      {"10 MB value", "Key=" + longLine},
      {"binary bytes", binary},
      {"unclosed section", "[Other"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const IniFile ini(dir / "a.ini");
    // The damaged line sits between two good entries, so a rewrite of the first must carry it and
    // the one after it through unchanged.
    const std::string before = "[S]\r\nA=1\r\n" + c.Garbage + "\r\nB=2\r\n";
    WriteBytes(ini.FileName(), before);
    EXPECT_EQ(ini.ReadString("S", "A", "d"), "1") << c.Name;
    // Just the "10 MB value" case has a usable Key, cut to ProfileValueMax; elsewhere the default
    // "d" gives the size 1.
    EXPECT_EQ(ini.ReadString("S", "Key", "d").size(),
              c.Name == std::string("10 MB value") ? ProfileValueMax : 1)
        << c.Name;
    ini.WriteString("S", "A", "3");
    EXPECT_EQ(ReadBytes(ini.FileName()), "[S]\r\nA=3\r\n" + c.Garbage + "\r\nB=2\r\n") << c.Name;
  }
}

}  // namespace
}  // namespace pictaro::platform
