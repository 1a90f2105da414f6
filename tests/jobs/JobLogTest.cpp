// The reason of a failed job as its log's last line gives it.
#include <gtest/gtest.h>

#include "jobs/JobLog.h"

namespace pictaro {
namespace {

TEST(JobLog, TheLastLineThatIsNotEmpty) {
  const struct {
    const char* Tail;
    const char* Line;
  } cases[] = {
      {"one\ntwo\n", "two"},
      {"one\r\ntwo\r\n\r\n\n", "two"},
      {"only", "only"},
      {"cut off at the start of the tail\nlast", "last"},
      {"", ""},
      {"\n\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LastLogLine(c.Tail), c.Line) << c.Tail;
}

TEST(JobLog, AFailedLineGivesTheTextAfterTheFirstColonThatFollowsTheAddress) {
  const struct {
    std::string Line;
    std::string Reason;
  } cases[] = {
      {"2026-12-15 10:00:01 failed http://host/b.jpg (HTTP 404, 0 bytes, 0.01 s): 404 Not Found",
       "404 Not Found"},
      {"2026-12-15 10:00:02 failed http://host:1/c.jpg (HTTP 0, 0 bytes, 0.00 s): Connection "
       "refused",
       "Connection refused"},
      {"2026-12-15 10:00:02 failed ftp://host/my%20d.jpg (not fetched): Only http and https "
       "addresses are fetched",
       "Only http and https addresses are fetched"},
      {"2026-12-15 10:00:02 failed - (not fetched): The job file holds binary data",
       "The job file holds binary data"},
      // A colon and blank in the address belong to it; in the reason, to the reason.
      {"2026-12-15 10:00:02 failed http://h/a:%20b (HTTP 0, 0 bytes, 0.00 s): SSL certificate "
       "problem: unable to get local issuer certificate",
       "SSL certificate problem: unable to get local issuer certificate"},
      // Control bytes are left out, blanks around the reason too.
      {"2026-12-15 10:00:02 failed http://h/ (HTTP 500, 0 bytes, 0.01 s):  500 \x1b[31mBad\x7f ",
       "500 [31mBad"},
      // Other outcomes, and lines without the four fields, have none.
      {"2026-12-15 10:00:01 done http://host/a.jpg (HTTP 200, 1 bytes, 0.05 s) -> /p/a: b.jpg", ""},
      {"2026-12-15 10:00:03 cancelled", ""},
      {"2026-12-15 10:00:03 failed http://h/a", ""},
      {"2026-12-15 10:00:03 failed http://h/a (no reason)", ""},
      {"failed http://h/a (x): y", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FailureReasonOfLogLine(c.Line), c.Reason) << c.Line;
}

TEST(JobLog, AReasonIsCutWithoutSplittingACharacter) {
  const std::string prefix = "2026-12-15 10:00:02 failed http://h/ (HTTP 500, 0 bytes, 0.01 s): ";
  const std::string reason =
      FailureReasonOfLogLine(prefix + std::string(FailureReasonMax - 1, 'a') + "\xc3\xa9tait");
  EXPECT_EQ(reason, std::string(FailureReasonMax - 1, 'a'));
  EXPECT_EQ(FailureReasonOfLogLine(prefix + std::string(FailureReasonMax + 50, 'b')).size(),
            FailureReasonMax);
}

}  // namespace
}  // namespace pictaro
