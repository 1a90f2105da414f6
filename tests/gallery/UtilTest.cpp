/*
 * Checks that UniqueFileName returns the path asked for when it is free, otherwise puts the lowest
 * free number in brackets before the last extension, and throws once the name and the numbers 1 to
 * 999 are taken.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "gallery/Util.h"
#include "platform/Exception.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

using test::TempDir;

TEST(UniqueFileName, FirstFreeName) {
  const struct {
    std::vector<std::string> Present;
    const char* Asked;
    const char* Expected;
  } cases[] = {
      {{}, "a.gif", "a.gif"},
      {{"a.gif"}, "a.gif", "a(1).gif"},
      {{"a.gif", "a(1).gif"}, "a.gif", "a(2).gif"},
      {{"a.gif", "a(2).gif"}, "a.gif", "a(1).gif"},
      {{"x.cgi.gif"}, "x.cgi.gif", "x.cgi(1).gif"},
      {{"pic"}, "pic", "pic(1)"},
      {{"dir.gif/"}, "dir.gif", "dir(1).gif"},  // a folder holds its name too
  };
  // Each case works in a folder of its own, so files made for one cannot take names in the next.
  for (const auto& c : cases) {
    TempDir dir;
    for (const std::string& name : c.Present) {
      if (name.back() == '/')
        mkdir((dir / name).c_str(), 0755);
      else
        std::ofstream(dir / name) << "x";
    }
    EXPECT_EQ(UniqueFileName(dir / c.Asked), dir / c.Expected) << c.Asked;
  }
}

TEST(UniqueFileName, FailsWhenAllNamesAreTaken) {
  TempDir dir;
  std::ofstream(dir / "a.gif") << "x";
  // Together with a.gif this takes all 1000 candidates. A single gap, say a(500).gif, would be
  // returned instead of raising the error.
  for (int n = 1; n <= 999; ++n) std::ofstream(dir / ("a(" + std::to_string(n) + ").gif")) << "x";
  try {
    UniqueFileName(dir / "a.gif");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Cannot create a unique file name for " + (dir / "a.gif"));
  }
}

}  // namespace
}  // namespace pictaro
