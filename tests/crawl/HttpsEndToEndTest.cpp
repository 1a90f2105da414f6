// Today's web for real: an https site served by the test on 127.0.0.1 with a
// certificate the test makes, morvane trusting that certificate through its
// ExtraCaFile setting (and refusing the site without it), and the crawl, with
// https links and responsive pictures followed, grabbing the pictures named
// only in srcset lists, <picture> sources and lazy-loading attributes.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "crawl/Crawl.h"
#include "crawl/NewProject.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/crawl/RealCrawl.h"
#include "tests/crawl/Settled.h"
#include "tests/morvane/Certificate.h"
#include "tests/morvane/Harness.h"

namespace pictaro::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using morvane::test::Bytes;
using morvane::test::CertificateFiles;
using morvane::test::Morvane;

// Pages and pictures over https, with the request count of each path.
class SecureSite {
 public:
  // The library loads the certificate and key here without throwing; Start finds out through
  // is_valid whether that worked.
  explicit SecureSite(const CertificateFiles& certificate)
      : FServer(certificate.Certificate.c_str(), certificate.Key.c_str()) {}
  ~SecureSite() {
    // The thread exists only if Start got far enough to make it. Stopping the server lets
    // listen_after_bind return, so the join can end; destroying a thread that is still joinable
    // would terminate the whole test program.
    if (FThread.joinable()) {
      FServer.stop();
      FThread.join();
    }
  }

  // The server's threads read FFiles without the lock, so every page and picture has to be entered
  // before Start.
  void Page(const std::string& path, const std::string& html) {
    FFiles[path] = {html, "text/html"};
  }
  void Picture(const std::string& path, const std::string& bytes) {
    // The .webp files are sent under this type too.
    FFiles[path] = {bytes, "image/jpeg"};
  }

  bool Start() {
    FServer.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The lock guards the counts alone, and a request is counted before its path is looked up,
        // so one answered with 404 counts as well.
        std::lock_guard lock(FMutex);
        ++FRequests[req.path];
      }
      if (const auto file = FFiles.find(req.path); file != FFiles.end()) {
        res.set_content(file->second.first, file->second.second.c_str());
      } else {
        res.status = 404;
      }
    });
    // False here means that the certificate or key could not be loaded; no thread has been started
    // yet.
    if (!FServer.is_valid()) return false;
    // Binding before the thread starts makes the port known to Url as soon as Start returns. A
    // failed bind gives a negative port, which the last line turns into false.
    FPort = FServer.bind_to_any_port("127.0.0.1");
    FThread = std::thread([this] { FServer.listen_after_bind(); });
    return FPort > 0;
  }

  std::string Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(FPort) + path;
  }
  // A path that was not asked for gets a new entry of 0, which is why this method cannot be const.
  int Requests(const std::string& path) {
    std::lock_guard lock(FMutex);
    return FRequests[path];
  }

 private:
  // Members are destroyed in reverse order, the maps and the mutex before the server, so the
  // destructor must have joined the thread that uses them.
  httplib::SSLServer FServer;
  std::thread FThread;
  int FPort = 0;
  std::map<std::string, std::pair<std::string, std::string>> FFiles;  // bytes, type
  std::mutex FMutex;
  std::map<std::string, int> FRequests;
};

TEST(HttpsMorvane, TrustsTheExtraCertificateAuthoritiesAndNoOthers) {
  TempDir keys;
  const CertificateFiles certificate = morvane::test::MakeCertificate(keys.Path() + "/");
  SecureSite site(certificate);
  site.Picture("/pic.jpg", Bytes(3000, 'p'));
  ASSERT_TRUE(site.Start());

  // State is what WaitFinished must return: 8 goes with the picture saved whole, 7 with nothing
  // saved.
  const struct {
    const char* Name;
    std::string IniLine;
    std::vector<std::string> Options;
    int State;
  } cases[] = {
      {"the system's authorities only", "", {}, 7},
      {"on the command line", "", {"--extra-ca", certificate.Certificate}, 8},
      {"in the settings file, beside it", "ExtraCaFile=ca.pem\r\n", {}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Morvane nm;
    // The copy is made in the first case too, which shows that a ca.pem lying there is not trusted
    // until a setting or option names it.
    fs::copy_file(certificate.Certificate, nm.Dir() + "/ca.pem");
    WriteBytes(nm.Dir() + "/morvane.ini", "[Settings]\r\n" + c.IniLine);
    std::vector<std::string> options = {"--rescan-seconds", "1"};
    options.insert(options.end(), c.Options.begin(), c.Options.end());
    nm.Start(options);
    const std::string folder = nm.Folder("pictures");
    const std::string id = nm.Submit({site.Url("/pic.jpg"), "pic.jpg", folder, ""});
    EXPECT_EQ(nm.WaitFinished(id), c.State) << nm.Output();
    // Comparing inside EXPECT_TRUE keeps 3000 bytes of picture out of a failure message.
    EXPECT_TRUE(ReadBytes(folder + "pic.jpg") == (c.State == 8 ? Bytes(3000, 'p') : ""));
  }

  // A file that holds no certificate stops the program at its start.
  Morvane nm;
  // The key file can be read but holds no certificate, and the other file does not exist; both
  // must end the program with exit code 2.
  for (const std::string& file : {certificate.Key, nm.Dir() + "/missing.pem"}) {
    std::string output;
    EXPECT_EQ(nm.RunToEnd({"--extra-ca", file}, &output), 2);
    EXPECT_NE(output.find("Cannot read certificates from " + file), std::string::npos) << output;
  }
}

TEST(CrawlEndToEnd, AnHttpsSiteWithResponsivePicturesIsGrabbed) {
  TempDir keys;
  const CertificateFiles certificate = morvane::test::MakeCertificate(keys.Path() + "/");
  SecureSite site(certificate);
  site.Page("/site/index.html",
            R"(<picture><source srcset="p/wide.webp 1600w, p/narrow.webp 800w" type="image/webp">)"
            R"(<img src="p/fallback.jpg" alt="Quay"></picture>)"
            R"(<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" data-src="p/lazy.jpg")"
            R"( data-srcset="p/lazy-small.jpg 320w, p/lazy.jpg 1280w">)"
            R"(<img srcset="p/one.jpg 1x, p/two.jpg 2x">)"
            R"(<a href="sub/more.html">More</a><a href="/other/out.html">Out of scope</a>)");
  // From /site/sub/ the address resolves to /site/p/deep.jpg. The stray spaces and the trailing
  // comma must not add a link.
  site.Page("/site/sub/more.html", R"(<img srcset=" ../p/deep.jpg 2x , ">)");
  site.Page("/other/out.html", "never asked for");
  std::map<std::string, std::string> pictures;
  char seed = 'a';
  for (const char* name : {"wide.webp", "narrow.webp", "fallback.jpg", "lazy.jpg", "lazy-small.jpg",
                           "one.jpg", "two.jpg", "deep.jpg"}) {
    // Length and letter differ for each picture, from 2000 times a for wide.webp to 2700 times h
    // for deep.jpg, so contents saved under the wrong name are noticed.
    pictures[name] = Bytes(2000 + 100 * (seed - 'a'), seed);
    site.Picture(std::string("/site/p/") + name, pictures[name]);
    ++seed;
  }
  ASSERT_TRUE(site.Start());

  Morvane nm;
  nm.Start({"--rescan-seconds", "1", "--extra-ca", certificate.Certificate});

  RealCrawl program(true);
  TNewProjectFields fields;
  fields.Name = "Secure";
  fields.Url = site.Url("/site/index.html");
  CreateProject(program.Projects, program.Settings, fields, program.Jobs);
  ASSERT_TRUE(program.TickUntilSettled(120s)) << nm.Output();

  const std::string folder = program.Settings.ProjectFolder("Secure");
  EXPECT_EQ(PicturesIn(folder), pictures) << nm.Output();
  TProj saved = std::move(*LoadProject(folder + "Project.dat"));
  EXPECT_EQ(saved.CurrImages, 8);
  // The start page is not counted, so only more.html is. The links are the start page, more.html
  // and the eight pictures, 10 in all.
  EXPECT_EQ(saved.CurrPages, 1);
  EXPECT_EQ(saved.Links.Count(), 10);
  // The page names this picture in both data-src and data-srcset, yet it may be fetched only once.
  EXPECT_EQ(site.Requests("/site/p/lazy.jpg"), 1);
  EXPECT_EQ(site.Requests("/other/out.html"), 0);
  EXPECT_TRUE(program.Errors.empty());
}

}  // namespace
}  // namespace pictaro::test
