// A hostile page read by the crawl: every link gets an outcome, and every
// picture's local file is one plain file name inside the project folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "crawl/LinkFilter.h"
#include "projects/ProjectFolder.h"

namespace {

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.front() == '.') return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32 || c == 127) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace pictaro;
  TProj proj;
  proj.Links.AddUrl("http://host/gallery/index.html");
  proj.MaxLevels = 9;
  proj.MaxPages = 99;
  proj.MaxImages = 300;
  THtmlParser parser;
  SetUpCrawlParser(parser, "http://host/gallery/sub/page.html");
  parser.SetHtml(std::string(reinterpret_cast<const char*>(data), size));
  TUrl url;
  TPageFilter filter(proj, "http://host/gallery/index.html", 1, DefaultImgExt, DefaultPageExt, url);
  for (int i = 0; i < parser.LinkCount(); ++i) {
    const TLinkVerdict verdict = filter.Filter(parser.LinkUrl(i), parser.LinkTag(i));
    if (verdict.Outcome == TLinkOutcome::loPicture &&
        !IsPlainFileName(PictureFileName(verdict.FileName, "10000005"))) {
      std::abort();
    }
  }
  if (filter.CurrPages() > proj.MaxPages || filter.CurrImages() > proj.MaxImages) std::abort();
  return 0;
}
