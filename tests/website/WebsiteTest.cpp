#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "outside/website/SiteFiles.h"
#include "outside/website/SiteServer.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/website/WebsiteProcess.h"

namespace website {
namespace {

using pictaro::test::TempDir;
using pictaro::test::WriteBytes;

TEST(SiteFiles, ParseSitePath) {
  const struct {
    const char* path;
    bool accepted;
    std::vector<std::string> names;
    bool folder;
  } cases[] = {
      {"/", true, {}, true},
      {"/sample.html", true, {"sample.html"}, false},
      {"/gallery/shapes/stars.html", true, {"gallery", "shapes", "stars.html"}, false},
      {"/gallery/", true, {"gallery"}, true},
      {"//gallery//x.png", true, {"gallery", "x.png"}, false},
      {"/with space/%41.gif", true, {"with space", "%41.gif"}, false},
      {"", false, {}, false},
      {"sample.html", false, {}, false},
      {"/..", false, {}, false},
      {"/../etc/passwd", false, {}, false},
      {"/gallery/../../x", false, {}, false},
      {"/gallery/..", false, {}, false},
      {"/./sample.html", false, {}, false},
      {"/.hidden", false, {}, false},
      {"/gallery/.git/config", false, {}, false},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseSitePath(c.path);
    ASSERT_EQ(parsed.has_value(), c.accepted) << c.path;
    if (!parsed) continue;
    EXPECT_EQ(parsed->Names, c.names) << c.path;
    EXPECT_EQ(parsed->Folder, c.folder) << c.path;
  }
  EXPECT_FALSE(ParseSitePath(std::string("/a\0b", 4)));
}

TEST(SiteFiles, ContentTypes) {
  EXPECT_EQ(ContentTypeOf("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("OLD.HTM"), "text/html; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("a.png"), "image/png");
  EXPECT_EQ(ContentTypeOf("a.JPG"), "image/jpeg");
  EXPECT_EQ(ContentTypeOf("a.jpeg"), "image/jpeg");
  EXPECT_EQ(ContentTypeOf("a.gif"), "image/gif");
  EXPECT_EQ(ContentTypeOf("style.css"), "text/css; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("notes.txt"), "text/plain; charset=utf-8");
  EXPECT_EQ(ContentTypeOf("setup.zip"), "application/octet-stream");
  EXPECT_EQ(ContentTypeOf("noext"), "application/octet-stream");
}

// A site folder with what a server must and must not hand out: pages and
// pictures, and links and special files that lead or reach outside.
class SiteFixture {
 public:
  SiteFixture() {
    namespace fs = std::filesystem;
    fs::create_directories(Root + "/gallery/shapes");
    fs::create_directories(Outside + "/private");
    WriteBytes(Root + "/index.html", "<html>home</html>");
    WriteBytes(Root + "/sample.html", "<html>sample</html>");
    WriteBytes(Root + "/gallery/index.html", "<html>gallery</html>");
    WriteBytes(Root + "/gallery/shapes/star.gif", "GIF89a-star");
    WriteBytes(Root + "/gallery/shapes/sun.jpg", "\xFF\xD8-sun");
    WriteBytes(Root + "/gallery/shapes/moon.png", "\x89PNG-moon");
    WriteBytes(Root + "/.secret", "hidden");
    WriteBytes(Outside + "/secret.txt", "outside the site");
    WriteBytes(Outside + "/private/key.txt", "outside the site too");
    symlink((Outside + "/private").c_str(), (Root + "/linked-folder").c_str());
    symlink((Outside + "/secret.txt").c_str(), (Root + "/linked-file.txt").c_str());
    symlink((Root + "/sample.html").c_str(), (Root + "/inner-link.html").c_str());
    mkfifo((Root + "/pipe.html").c_str(), 0600);
  }

  TempDir Dir;
  const std::string Root = Dir / "site";
  const std::string Outside = Dir / "outside";
};

// The server on a free port of 127.0.0.1, running on a thread of the test.
class WebsiteServer : public testing::Test, protected SiteFixture {
 protected:
  WebsiteServer() : FServer(Root) {
    EXPECT_TRUE(FServer.Bind(0));
    FThread = std::thread([this] { FServer.Listen(); });
    Client = std::make_unique<httplib::Client>("127.0.0.1", FServer.Port());
    Client->set_connection_timeout(5);
    Client->set_read_timeout(5);
  }
  ~WebsiteServer() override {
    Client.reset();
    FServer.Stop();
    FThread.join();
  }

  // A request sent as written, without the client's own path handling.
  std::string Raw(const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(FServer.Port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, got);
    }
    close(fd);
    return answer;
  }

  std::unique_ptr<httplib::Client> Client;

 private:
  SiteServer FServer;
  std::thread FThread;
};

TEST_F(WebsiteServer, ServesPagesAndPicturesWithTheirTypes) {
  const struct {
    const char* path;
    const char* body;
    const char* type;
  } cases[] = {
      {"/", "<html>home</html>", "text/html; charset=utf-8"},
      {"/sample.html", "<html>sample</html>", "text/html; charset=utf-8"},
      {"/gallery/", "<html>gallery</html>", "text/html; charset=utf-8"},
      {"/gallery/shapes/star.gif", "GIF89a-star", "image/gif"},
      {"/gallery/shapes/sun.jpg", "\xFF\xD8-sun", "image/jpeg"},
      {"/gallery/shapes/moon.png", "\x89PNG-moon", "image/png"},
      {"/gallery/shapes/%6Doon.png", "\x89PNG-moon", "image/png"},
  };
  for (const auto& c : cases) {
    const auto response = Client->Get(c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, 200) << c.path;
    EXPECT_EQ(response->body, c.body) << c.path;
    EXPECT_EQ(response->get_header_value("Content-Type"), c.type) << c.path;
  }
}

TEST_F(WebsiteServer, HeadGivesTheHeadersWithoutTheBody) {
  const auto response = Client->Head("/sample.html");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(response->get_header_value("Content-Length"), "19");
  EXPECT_EQ(response->body, "");
}

TEST_F(WebsiteServer, UnknownPathsAndFoldersWithoutSlash) {
  auto response = Client->Get("/missing.html");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  response = Client->Get("/gallery/shapes/");  // a folder without an index page
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 404);
  response = Client->Get("/gallery");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 301);
  EXPECT_EQ(response->get_header_value("Location"), "/gallery/");
}

// Nothing outside the site's folder is ever served: no way up, no link out
// (links are not followed at all), no hidden file, no special file (a FIFO
// would block a reader).
TEST_F(WebsiteServer, RefusesEverythingOutsideTheSite) {
  for (const char* path :
       {"/../outside/secret.txt", "/gallery/../../outside/secret.txt", "/%2E%2E/outside/secret.txt",
        "/gallery/%2e%2e/%2e%2e/outside/secret.txt", "/linked-folder/key.txt", "/linked-file.txt",
        "/inner-link.html", "/.secret", "/pipe.html", "/linked-folder/"}) {
    const std::string answer =
        Raw(std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 403") << path << "\n" << answer;
    EXPECT_EQ(answer.find("outside the site"), std::string::npos) << path;
    EXPECT_EQ(answer.find("hidden"), std::string::npos) << path;
  }
}

TEST_F(WebsiteServer, OnlyGetAndHead) {
  const auto post = Client->Post("/sample.html", "name=x", "application/x-www-form-urlencoded");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(post->get_header_value("Allow"), "GET, HEAD");
  const auto put = Client->Put("/sample.html", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);
  const auto remove = Client->Delete("/sample.html");
  ASSERT_TRUE(remove);
  EXPECT_EQ(remove->status, 405);
  EXPECT_TRUE(std::filesystem::exists(Root + "/sample.html"));
}

TEST(WebsiteServerSetup, AMissingFolderIsNoSite) {
  TempDir dir;
  EXPECT_THROW(SiteServer(dir / "missing"), std::runtime_error);
}

// The program: its address on standard output, the pages of the folder given,
// the usage on wrong options, and an end on SIGTERM.
class WebsiteProgram : public testing::Test, protected SiteFixture {
 protected:
  // Starts the program; its first line of output, or "" when it printed none.
  std::string Start(const std::vector<std::string>& args) {
    std::string line;
    FPid = test::StartWebsite(args, line);
    return line;
  }
  int Stop(int signal = SIGTERM) {
    if (FPid <= 0) return -1;
    kill(FPid, signal);
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return status;
  }
  int Wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = -1;
    return status;
  }
  ~WebsiteProgram() override { Stop(SIGKILL); }

  pid_t FPid = -1;
};

TEST_F(WebsiteProgram, ServesTheFolderGivenUntilSigterm) {
  const std::string line = Start({"--root", Root, "--port", "0"});
  const std::string prefix = "Serving " + Root + " at http://127.0.0.1:";
  ASSERT_EQ(line.substr(0, prefix.size()), prefix) << line;
  const int port = std::stoi(line.substr(prefix.size()));
  httplib::Client client("127.0.0.1", port);
  const auto response = client.Get("/sample.html");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "<html>sample</html>");
  const int status = Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(WebsiteProgram, WrongUsageAndMissingFolder) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--port"},
                                               {"--port", "http"},
                                               {"--port", "70000"},
                                               {"--port", "-1"},
                                               {"--colour", "red"}}) {
    EXPECT_EQ(Start(args), "");
    const int status = Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args[0];
  }
  EXPECT_EQ(Start({"--root", Dir / "missing", "--port", "0"}), "");
  const int status = Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
}  // namespace website
