#include <gtest/gtest.h>

#include <string>

#include "jobs/JobId.h"

namespace pictaro {
namespace {

TEST(JobId, OnlyEightLettersAndDigitsNameAJob) {
  for (const std::string text : {"10000001", "ABCDEF01", "abcdef01", "ZZZZZZZZ"})
    EXPECT_EQ(TJobId::Parse(text).value().Text(), text);
  const std::string refused[] = {"",
                                 "1000001",
                                 "100000001",
                                 "../victim",
                                 "1000 001",
                                 "1000-001",
                                 "1000000/",
                                 std::string("1000001\0", 8),
                                 "10000001.nmj"};
  for (const std::string& text : refused) EXPECT_FALSE(TJobId::Parse(text).has_value()) << text;
}

TEST(JobId, CounterValuesAreEightUpperCaseHexadecimalDigits) {
  const struct {
    std::uint32_t Value;
    const char* Text;
  } cases[] = {{0x10000001, "10000001"}, {0, "00000000"},          {0xA, "0000000A"},
               {0x7FFFFFFF, "7FFFFFFF"}, {0xFFFFFFFF, "FFFFFFFF"}, {0xABCDEF12, "ABCDEF12"}};
  for (const auto& c : cases) EXPECT_EQ(TJobId::FromCounter(c.Value).Text(), c.Text);
}

}  // namespace
}  // namespace pictaro
