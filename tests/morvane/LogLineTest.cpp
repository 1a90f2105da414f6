// The reason a failed job gives in its log: words a person understands, part
// of them from a server, so never a control byte and never too long.
#include <gtest/gtest.h>

#include "outside/morvane/LogLine.h"

namespace morvane {
namespace {

TEST(MorvaneLogLine, HttpReasonIsTheCodeAndItsPhrase) {
  const std::string longPhrase(300, 'x');
  const struct {
    long Status;
    std::string StatusLine;
    std::string Reason;
  } cases[] = {
      {404, "HTTP/1.1 404 Not Found", "404 Not Found"},
      {404, "HTTP/1.0 404 File not found", "404 File not found"},  // the server's own words
      {404, "HTTP/1.1 404", "404 Not Found"},                      // no phrase: the standard one
      {404, "HTTP/1.1 404 ", "404 Not Found"},
      {503, "HTTP/2 503 ", "503 Service Unavailable"},  // HTTP/2 has no phrases
      {304, "HTTP/1.1 304 Not Modified", "304 Not Modified"},
      {599, "HTTP/1.1 599", "599"},  // no standard phrase either
      {404, "", "404 Not Found"},
      {500, "HTTP/1.1 500 Oops\x01\x1b[31m red\x7f", "500 Oops[31m red"},
      {500, "HTTP/1.1 500 \r\n\t", "500 Internal Server Error"},
      {500, "HTTP/1.1 500 " + longPhrase, "500 " + longPhrase.substr(0, ReasonMax - 4)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HttpReason(c.Status, c.StatusLine), c.Reason) << c.StatusLine;
}

TEST(MorvaneLogLine, CleanReasonKeepsNoControlBytesAndNoMoreThanItsCap) {
  const std::string a200(ReasonMax, 'a');
  const std::string euro = "\xE2\x82\xAC";  // three bytes in UTF-8
  const struct {
    std::string Text;
    std::string Clean;
  } cases[] = {
      {"Connection refused", "Connection refused"},
      {"  line\r\nbreak\t ", "linebreak"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {a200, a200},
      {a200 + "b", a200},
      // A character that would be cut is left out whole.
      {std::string(ReasonMax - 1, 'a') + euro, std::string(ReasonMax - 1, 'a')},
      {std::string(ReasonMax - 3, 'a') + euro + "b", std::string(ReasonMax - 3, 'a') + euro},
  };
  for (const auto& c : cases) {
    const std::string clean = CleanReason(c.Text);
    EXPECT_EQ(clean, c.Clean);
    EXPECT_LE(clean.size(), ReasonMax);
  }
}

// The address is one field of the line, so the line splits at its blanks.
TEST(MorvaneLogLine, AddressIsOneField) {
  EXPECT_EQ(LogAddress("http://h/a b.jpg"), "http://h/a%20b.jpg");
  EXPECT_EQ(LogAddress("http://h/a\x01\x7f.jpg"), "http://h/a%01%7F.jpg");
  EXPECT_EQ(LogAddress("http://h/a%20b.jpg?q=1#x"), "http://h/a%20b.jpg?q=1#x");
  EXPECT_EQ(LogAddress(""), "-");
  EXPECT_EQ(FailedLine("http://h/a b", "not fetched", "Only http\nand https"),
            "failed http://h/a%20b (not fetched): Only httpand https");
  EXPECT_EQ(DoneLine("http://h/a", "HTTP 200, 1 bytes, 0.01 s", "/p/a b.jpg"),
            "done http://h/a (HTTP 200, 1 bytes, 0.01 s) -> /p/a b.jpg");
}

}  // namespace
}  // namespace morvane
