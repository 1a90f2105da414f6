#include <gtest/gtest.h>

#include <string>

#include "html/Url.h"
#include "tests/html/ExactBuffer.h"

namespace pictaro {
namespace {

using test::ExactBuffer;
using enum TUrlScheme;
using namespace std::string_literals;

struct ParseCase {
  std::string Input;
  TUrlScheme Scheme;
  std::string User;
  std::string Password;
  std::string Host;
  int Port;
  std::string Dir;
  std::string FileName;
  std::string Query;
  bool HasUser;
  bool HasPassword;
  bool RootedDir;
  bool Valid;
};

const ParseCase ParseCases[] = {
    // input, scheme, user, password, host, port, dir, file, query, user?, password?, rooted, valid
    {"", usNone, "", "", "", -1, "", "", "", false, false, false, false},
    {"  http://WWW.Example.COM/Dir/File.HTML?Q=1  ", usHttp, "", "", "www.example.com", 80, "Dir/",
     "File.HTML", "Q=1", false, false, true, true},
    {"\t\r\nHTTP://h/x\x01 ", usHttp, "", "", "h", 80, "", "x", "", false, false, true, true},
    {"http://h", usHttp, "", "", "h", 80, "", "", "", false, false, true, true},
    {"http://h/", usHttp, "", "", "h", 80, "", "", "", false, false, true, true},
    {"http://h/dir", usHttp, "", "", "h", 80, "", "dir", "", false, false, true, true},
    {"http://h/dir/", usHttp, "", "", "h", 80, "dir/", "", "", false, false, true, true},
    {"http://h/a/b/c.gif", usHttp, "", "", "h", 80, "a/b/", "c.gif", "", false, false, true, true},
    {"http://h/a\\b\\c.gif", usHttp, "", "", "h", 80, "a\\b\\", "c.gif", "", false, false, true,
     true},
    {"http://h:8080/x", usHttp, "", "", "h", 8080, "", "x", "", false, false, true, true},
    {"http://h:0080/x", usHttp, "", "", "h", 80, "", "x", "", false, false, true, true},

    // Typed without a scheme.
    {"www.site.org/a/b.jpg", usHttp, "", "", "www.site.org", 80, "a/", "b.jpg", "", false, false,
     true, true},
    {"WwW.Site.org", usHttp, "", "", "www.site.org", 80, "", "", "", false, false, true, true},
    {"ftp-web.example.com/page.html", usFtp, "", "", "ftp-web.example.com", 21, "", "page.html", "",
     false, false, false, true},
    {"Gopher.example.com", usGopher, "", "", "gopher.example.com", 70, "", "", "", false, false,
     false, true},
    {"example.com/x", usNone, "", "", "example.com", -1, "", "x", "", false, false, false, false},

    // Schemes we do not know are not valid without a port.
    {"https://www.x.com/a", usNone, "", "", "https", -1, "/www.x.com/", "a", "", false, false,
     false, false},
    {"javascript:void(0)", usNone, "", "", "javascript", -1, "", "", "", false, false, false,
     false},
    {"mailto:someone@example.com", usNone, "mailto", "someone", "example.com", -1, "", "", "", true,
     true, false, false},

    // Ports that are not numbers.
    {"http://h:abc/x", usHttp, "", "", "h", -1, "", "x", "", false, false, true, false},
    {"http://h:/x", usHttp, "", "", "h", -1, "", "x", "", false, false, true, false},
    {"http://h:80x/x", usHttp, "", "", "h", -1, "", "x", "", false, false, true, false},
    {"http://h:99999999999/x", usHttp, "", "", "h", -1, "", "x", "", false, false, true, false},
    {"http://:80/x", usHttp, "", "", "", 80, "", "x", "", false, false, true, false},

    // User information only before the first "/".
    {"http://Joe:p%40ss@Host/x", usHttp, "Joe", "p@ss", "host", 80, "", "x", "", true, true, true,
     true},
    {"http://J%20oe@h/", usHttp, "J oe", "", "h", 80, "", "", "", true, false, true, true},
    {"http://u:a:b@h/", usHttp, "u", "a:b", "h", 80, "", "", "", true, true, true, true},
    {"http://h/path@x/y", usHttp, "", "", "h", 80, "path@x/", "y", "", false, false, true, true},

    // http: the fragment goes before the query is taken.
    {"http://h/a/b#frag?x", usHttp, "", "", "h", 80, "a/", "b", "", false, false, true, true},
    {"http://h/a?x#y", usHttp, "", "", "h", 80, "", "a", "x", false, false, true, true},
    {"http://h/a?x/y?z", usHttp, "", "", "h", 80, "", "a", "x/y?z", false, false, true, true},
    {"http://h/a?q=%41", usHttp, "", "", "h", 80, "", "a", "q=%41", false, false, true, true},
    // ftp and gopher keep "#" in the path.
    {"ftp://h/a#b/c", usFtp, "", "", "h", 21, "a#b/", "c", "", false, false, false, true},
    {"gopher://h/1#x", usGopher, "", "", "h", 70, "", "1#x", "", false, false, false, true},
    {"gopher://h/1/s%09find%20me", usGopher, "", "", "h", 70, "1/", "s", "find%20me", false, false,
     false, true},
    {"ftp://h/a?b", usFtp, "", "", "h", 21, "", "a?b", "", false, false, false, true},

    // Escapes are decoded after the split.
    {"http://h/a%2Fb", usHttp, "", "", "h", 80, "", "a/b", "", false, false, true, true},
    {"http://h/d%2Fe/f", usHttp, "", "", "h", 80, "d/e/", "f", "", false, false, true, true},
    {"http://h/%zzab", usHttp, "", "", "h", 80, "", " ab", "", false, false, true, true},
    {"http://h/%2541", usHttp, "", "", "h", 80, "", "%41", "", false, false, true, true},
    {"http://H%41st/", usHttp, "", "", "h%41st", 80, "", "", "", false, false, true, true},
    {"ftp://h/%2Fetc/x", usFtp, "", "", "h", 21, "etc/", "x", "", false, false, true, true},
    {"ftp://h/%2fetc/x", usFtp, "", "", "h", 21, "/etc/", "x", "", false, false, false, true},
    {"ftp://h/%2fetc", usFtp, "", "", "h", 21, "", "/etc", "", false, false, false, true},

    // Any bytes.
    {"http://h/\x00\xFF"s, usHttp, "", "", "h", 80, "", "\x00\xFF"s, "", false, false, true, true},
    {"http://\xC3\x89T\xC3\x89/", usHttp, "", "", "\xC3\x89t\xC3\x89", 80, "", "", "", false, false,
     true, true},
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, FillsEveryField) {
  const ParseCase& c = GetParam();
  const ExactBuffer input(c.Input);
  TUrl url;
  url.Parse(input.View());
  EXPECT_EQ(url.Text(), c.Input);
  EXPECT_EQ(url.Scheme(), c.Scheme);
  EXPECT_EQ(url.User(), c.User);
  EXPECT_EQ(url.Password(), c.Password);
  EXPECT_EQ(url.Host(), c.Host);
  EXPECT_EQ(url.Port(), c.Port);
  EXPECT_EQ(url.Dir(), c.Dir);
  EXPECT_EQ(url.FileName(), c.FileName);
  EXPECT_EQ(url.Query(), c.Query);
  EXPECT_EQ(url.HasUser(), c.HasUser);
  EXPECT_EQ(url.HasPassword(), c.HasPassword);
  EXPECT_EQ(url.RootedDir(), c.RootedDir);
  EXPECT_EQ(url.IsValid(), c.Valid);
}

INSTANTIATE_TEST_SUITE_P(Url, ParseTest, testing::ValuesIn(ParseCases));

TEST(UrlTest, NewUrlIsEmptyWithPortZero) {
  const TUrl url;
  EXPECT_EQ(url.Text(), "");
  EXPECT_EQ(url.Scheme(), usNone);
  EXPECT_EQ(url.Port(), 0);
  EXPECT_FALSE(url.HasUser());
  EXPECT_FALSE(url.IsValid());
}

TEST(UrlTest, ParseForgetsThePreviousUrl) {
  TUrl url;
  url.Parse("http://u:p@Host:81/d/f?q");
  url.Parse("ftp://other");
  EXPECT_EQ(url.Compose("SUWHPDFQ", false), "ftp://other:21/");
  EXPECT_EQ(url.User(), "");
  EXPECT_EQ(url.Query(), "");
  EXPECT_FALSE(url.HasUser());
  EXPECT_FALSE(url.RootedDir());
}

TEST(UrlTest, ParsesItsOwnText) {
  TUrl url;
  url.Parse("  http://h/d/f  ");
  url.Parse(url.Text());
  EXPECT_EQ(url.Text(), "  http://h/d/f  ");
  EXPECT_EQ(url.FileName(), "f");
}

// A view into any part of the URL itself parses as a copy of that part does.
TEST(UrlTest, ParsesViewsOfItsOwnParts) {
  const std::string input = "http://www.u:www.p@WWW.Host:81/www.d/x/www.f.html?www.q/a/b.html";
  using Part = const std::string& (TUrl::*)() const;
  for (const Part part : {&TUrl::Text, &TUrl::User, &TUrl::Password, &TUrl::Host, &TUrl::Dir,
                          &TUrl::FileName, &TUrl::Query}) {
    TUrl url;
    url.Parse(input);
    const std::string copy = (url.*part)();
    TUrl expected;
    expected.Parse(copy);
    url.Parse((url.*part)());
    EXPECT_EQ(url.Text(), copy);
    EXPECT_EQ(url.Compose("SUWHPDFQ", false), expected.Compose("SUWHPDFQ", false)) << copy;
    EXPECT_EQ(url.IsValid(), expected.IsValid()) << copy;
  }
}

struct ComposeCase {
  std::string Input;
  std::string Parts;
  bool Escaped;
  std::string Expected;
};

const ComposeCase ComposeCases[] = {
    {"http://User:Pw@Host:8080/Dir Name/f[1].gif?q=1", "SHPD", true,
     "http://host:8080/Dir%20Name/"},
    {"http://User:Pw@Host:8080/Dir Name/f[1].gif?q=1", "SUWHPDFQ", false,
     "http://User:Pw@host:8080/Dir Name/f[1].gif?q=1"},
    {"http://User:Pw@Host:8080/Dir Name/f[1].gif?q=1", "QFDPHWUS", true,
     "http://User:Pw@host:8080/Dir%20Name/f%5B1%5D.gif?q=1"},
    {"http://User:Pw@Host:8080/Dir Name/f[1].gif?q=1", "SUHD", false, "http://User@host/Dir Name/"},
    {"http://User:Pw@Host:8080/d/f", "SWHD", false, "http://host/d/"},
    {"http://User:Pw@Host:8080/d/f", "shpd", false, ""},
    {"http://User:Pw@Host:8080/d/f", "S-H+P DD", false, "http://host:8080/d/"},
    // The port is written even when it is the default one.
    {"www.a.com/x/y.htm", "SHPD", true, "http://www.a.com:80/x/"},
    {"http://h/x", "SHPDF", true, "http://h:80/x"},
    {"http://h:/x", "SHPD", true, "http://h/"},
    // Without "H" the "/" before the directory is written for a rooted one only.
    {"http://h/d/f", "DF", false, "/d/f"},
    {"ftp://h/d/f", "DF", false, "d/f"},
    {"ftp://h/d/f", "HDF", false, "h/d/f"},
    {"ftp://h/%2Fd/f", "DF", false, "/d/f"},
    {"gopher://h/d/f", "DF", false, "d/f"},
    {"h/d/f", "SHPDF", false, "h/d/f"},
    // Queries: "?" for http, "%09" for gopher, nothing otherwise.
    {"http://h/f?a b", "SHFQ", true, "http://hf?a b"},
    {"http://h/f", "SHDFQ", false, "http://h/f"},
    {"gopher://h/1/s%09q", "SHDFQ", false, "gopher://h/1/s%09q"},
    {"ftp://h/a?b", "SHDFQ", false, "ftp://h/a?b"},
    // The separators and escapes of the path come back escaped.
    {"http://h/a\\b", "SHPDF", true, "http://h:80/a%5Cb"},
    {"http://h/a%2Fb/c%25d", "SHDF", true, "http://h/a/b/c%25d"},
    {"http://h/%7euser/", "SHD", true, "http://h/~user/"},
};

class ComposeTest : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeTest, WritesTheNamedParts) {
  const ComposeCase& c = GetParam();
  TUrl url;
  url.Parse(c.Input);
  EXPECT_EQ(url.Compose(c.Parts, c.Escaped), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Url, ComposeTest, testing::ValuesIn(ComposeCases));

TEST(UrlTest, HostCaseDoesNotChangeTheScope) {
  TUrl a;
  TUrl b;
  a.Parse("http://WWW.Pictures.COM/Gallery/x.html");
  b.Parse("http://www.pictures.com/Gallery/y.html");
  EXPECT_EQ(a.Compose("SHPD", true), b.Compose("SHPD", true));
  b.Parse("http://www.pictures.com/gallery/y.html");
  EXPECT_NE(a.Compose("SHPD", true), b.Compose("SHPD", true));
}

struct TextCase {
  std::string Input;
  std::string Expected;
};

const TextCase EscapeCases[] = {
    {"", ""},
    {"AZaz09!$'()*,-._", "AZaz09!$'()*,-._"},
    {"/:?~+", "/:?~+"},
    {"\"#%<>", "%22%23%25%3C%3E"},
    {"[\\]^`{|}", "%5B%5C%5D%5E%60%7B%7C%7D"},
    {"&;=@", "%26%3B%3D%40"},
    {" \t\x7F", "%20%09%7F"},
    {"\x00\x80\xFF"s, "%00%80%FF"},
};

class EscapeTest : public testing::TestWithParam<TextCase> {};

TEST_P(EscapeTest, EscapesUnsafeAndReservedBytes) {
  const ExactBuffer input(GetParam().Input);
  EXPECT_EQ(TUrl::Escape(input.View()), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Url, EscapeTest, testing::ValuesIn(EscapeCases));

const TextCase UnescapeCases[] = {
    {"", ""},
    {"plain/text", "plain/text"},
    {"%41%62%2f", "Ab/"},
    {"%2541", "%41"},
    {"%00%ff"s, "\x00\xFF"s},
    // A bad escape is a space that takes up to two characters with it.
    {"%zz1", " 1"},
    {"%4g1", " 1"},
    {"%%41", " 1"},
    {"a%", "a "},
    {"a%g", "a "},
    // One hexadecimal digit left at the end still gives its code.
    {"a%4", "a\x04"},
};

class UnescapeTest : public testing::TestWithParam<TextCase> {};

TEST_P(UnescapeTest, DecodesEachEscapeOnce) {
  const ExactBuffer input(GetParam().Input);
  EXPECT_EQ(TUrl::Unescape(input.View()), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Url, UnescapeTest, testing::ValuesIn(UnescapeCases));

// Long parts are sized sixteen bytes at a time: every byte, alone among
// letters at each place of a long directory, is written as Escape writes it.
TEST(UrlTest, EveryByteOfALongDirectoryIsComposedAsEscaped) {
  TUrl url;
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    // These split or end the path, or are read as escapes.
    if (c == '/' || c == '\\' || c == '#' || c == '?' || c == '%') continue;
    for (const std::size_t place : {0u, 7u, 15u, 16u, 31u, 33u}) {
      std::string dir(40, 'a');
      dir[place] = c;
      url.Parse("http://h/" + dir + "/f.html");
      ASSERT_EQ(url.Dir(), dir + "/") << code << " at " << place;
      EXPECT_EQ(url.Compose("D", true), "/" + TUrl::Escape(dir) + "/") << code << " at " << place;
    }
  }
}

// These finish at once with work linear in the length; anything quadratic
// would take minutes on a megabyte.
TEST(UrlTest, LargeInputsAreHandled) {
  const std::string percents(1 << 20, '%');
  TUrl url;
  url.Parse("http://h/" + percents);
  EXPECT_EQ(url.FileName(), std::string(percents.size() / 3 + 1, ' '));
  EXPECT_EQ(TUrl::Unescape(percents).size(), percents.size() / 3 + 1);
  EXPECT_EQ(url.Compose("SHPDF", true).size(), 12 + 3 * url.FileName().size());

  std::string separators;
  for (int i = 0; i < (1 << 18); ++i) separators += "a/\\@";
  url.Parse("ftp://" + separators);
  EXPECT_EQ(url.Host(), "a");
  EXPECT_EQ(url.Dir().size(), separators.size() - 3);

  url.Parse(std::string(1 << 20, '\0'));
  EXPECT_EQ(url.Host(), "");
}

}  // namespace
}  // namespace pictaro
