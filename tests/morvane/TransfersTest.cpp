// The transfer engine on the test's site: when a job is marked fetching and
// when its bytes reach its partial file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "outside/morvane/Transfers.h"
#include "platform/Files.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/morvane/Harness.h"

namespace morvane::test {
namespace {

namespace platform = pictaro::platform;

// A file announced at 256 KiB or less reaches its partial file only whole,
// once its last byte came, and its job is never marked fetching; a larger
// file, or one of unknown size, is marked fetching before its first byte is
// written, and written as it comes.
TEST(Transfers, ASmallFileReachesTheDiskWholeWithoutBeingMarkedFetching) {
  const struct {
    const char* Path;
    std::string Body;
    bool HeldInMemory;
  } cases[] = {
      {"/pic.jpg", Bytes(100000, 'p'), true},
      {"/slow", Bytes(Site::SlowSize, 's'), false},
      {"/norange", Bytes(100000, 'p'), false},  // no Content-Length
  };
  Site site;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    pictaro::test::TempDir dir;
    const std::string partial = dir / "J.nmp";
    int marked = 0;
    TransferEngine engine(TransferLimits{}, [&](const std::string&, const std::string&) {
      // Nothing of the file is on disk yet.
      EXPECT_FALSE(platform::FileExists(partial) && pictaro::test::ReadBytes(partial).size() > 0);
      ++marked;
      return std::string();
    });
    Job job;
    job.Id = "J";
    job.Url = site.Url(c.Path);
    engine.Add(job, partial, false);
    std::vector<TransferResult> ended;
    while (ended.empty()) {
      ended = engine.Step({}, 100);
      if (ended.empty() && c.HeldInMemory) {
        EXPECT_FALSE(platform::FileExists(partial));
      }
    }
    ASSERT_TRUE(ended[0].Ok) << ended[0].Error;
    EXPECT_EQ(ended[0].Bytes, c.Body.size());
    EXPECT_EQ(marked, c.HeldInMemory ? 0 : 1);
    EXPECT_TRUE(pictaro::test::ReadBytes(partial) == c.Body);
  }
}

}  // namespace
}  // namespace morvane::test
