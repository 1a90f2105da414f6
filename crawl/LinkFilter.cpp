#include "crawl/LinkFilter.h"

#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"
#include "projects/ProjectFolder.h"

namespace pictaro {

namespace {

// The longest picture name kept as it is: the download manager needs room to
// make it unique ("name(12).jpg") within a folder entry.
constexpr std::size_t MaxPictureNameLength = 240;
// The longest extension (with its dot) a renamed picture keeps.
constexpr std::size_t MaxExtensionLength = 11;

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// A name that lands in the project folder as itself and shows in its gallery.
bool IsSafePictureName(std::string_view name) {
  if (name.empty() || name.size() > MaxPictureNameLength || name.front() == '.') return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || IsControl(c)) return false;
  }
  return !IsProjectFileName(name);
}

// Whether "," + item + "," occurs in list, which is already framed by commas.
bool ListHolds(const std::string& list, std::string_view item) {
  std::string framed;
  framed.reserve(item.size() + 2);
  framed += ',';
  framed += item;
  framed += ',';
  return list.find(framed) != std::string::npos;
}

std::string Framed(std::string_view list) {
  std::string framed = ",";
  framed += list;
  framed += ',';
  return framed;
}

}  // namespace

std::string_view OutcomeName(TLinkOutcome outcome) {
  switch (outcome) {
    case TLinkOutcome::loPicture:
      return "picture";
    case TLinkOutcome::loPage:
      return "page";
    case TLinkOutcome::loInvalidOrNotHttp:
      return "invalid-or-not-http";
    case TLinkOutcome::loNotPictureOrPage:
      return "not-picture-or-page";
    case TLinkOutcome::loPictureLimit:
      return "picture-limit";
    case TLinkOutcome::loLevelLimit:
      return "level-limit";
    case TLinkOutcome::loPageLimit:
      return "page-limit";
    case TLinkOutcome::loHost:
      return "host";
    case TLinkOutcome::loScope:
      return "scope";
    case TLinkOutcome::loQueued:
      return "queued";
    case TLinkOutcome::loTooLong:
      return "too-long";
  }
  return "?";
}

TPageFilter::TPageFilter(TProj& proj, std::string_view startUrl, int parentLevel,
                         std::string_view imgExt, std::string_view pageExt, TUrl& url,
                         bool followHttps)
    : FProj(proj),
      FUrl(url),
      FParentLevel(parentLevel),
      FImgList(Framed(imgExt)),
      FPageList(Framed(pageExt)),
      FCurrPages(proj.CurrPages),
      FCurrImages(proj.CurrImages) {
  FUrl.SetKnowsHttps(followHttps);
  FUrl.Parse(startUrl);
  FStartHost = FUrl.Host();
  FStartScope = FUrl.Compose("SHPD", true);
}

TLinkVerdict TPageFilter::Filter(const std::string& link, std::string_view tag) {
  TLinkVerdict verdict;
  bool isImage = false;
  verdict.Outcome = Classify(link, tag, isImage);
  if (!verdict.IsNew()) return verdict;
  FAdded.insert(link);
  if (isImage) {
    ++FCurrImages;
    verdict.FileName = FUrl.FileName();
  } else {
    ++FCurrPages;
  }
  return verdict;
}

TLinkOutcome TPageFilter::Classify(const std::string& link, std::string_view tag, bool& isImage) {
  // 1. A valid http address; https is only ever parsed when it is followed.
  FUrl.Parse(link);
  if (!FUrl.IsValid() ||
      (FUrl.Scheme() != TUrlScheme::usHttp && FUrl.Scheme() != TUrlScheme::usHttps)) {
    return TLinkOutcome::loInvalidOrNotHttp;
  }
  // 2. The extension of its file name, upper case, without the dot.
  std::string ext = platform::ExtractFileExt(FUrl.FileName());
  if (!ext.empty()) ext.erase(0, 1);
  UpperAsciiInPlace(ext);
  // 3. A picture by its extension, or by the tag it was found in.
  isImage = ListHolds(FImgList, ext) || tag == "<IMG>";
  // 4. Otherwise a page by its extension, or an address of a folder.
  if (!isImage && !ListHolds(FPageList, ext) && !FUrl.FileName().empty()) {
    return TLinkOutcome::loNotPictureOrPage;
  }
  if (isImage) {
    // 5. Pictures are taken from any host, up to the project's allowance.
    if (FCurrImages >= FProj.MaxImages) return TLinkOutcome::loPictureLimit;
  } else {
    // 6. Pages: below the deepest level, within the allowance, on the start
    // page's host and in its folder or below.
    if (FParentLevel >= FProj.MaxLevels) return TLinkOutcome::loLevelLimit;
    if (FCurrPages >= FProj.MaxPages) return TLinkOutcome::loPageLimit;
    if (FUrl.Host() != FStartHost) return TLinkOutcome::loHost;
    if (FUrl.Compose("SHPD", true).compare(0, FStartScope.size(), FStartScope) != 0) {
      return TLinkOutcome::loScope;
    }
  }
  // 7. Once per address, exactly as written.
  if (IsQueued(link)) return TLinkOutcome::loQueued;
  // An address the download manager would read back cut short is not queued.
  if (!FitsJobFile(link)) return TLinkOutcome::loTooLong;
  return isImage ? TLinkOutcome::loPicture : TLinkOutcome::loPage;
}

bool TPageFilter::IsQueued(const std::string& link) {
  return FProj.Links.FindUrl(link) != nullptr || FAdded.count(link) != 0;
}

void SetUpCrawlParser(THtmlParser& parser, std::string_view pageUrl, bool responsivePictures) {
  parser.SetParseTags(TParsableTagSet::FromNumber(CrawlParseTags));
  parser.SetAbsoluteLinks(true);
  parser.SetResponsivePictures(responsivePictures);
  parser.SetBaseUrl(pageUrl);
}

void FilterPageLinks(const TDeliveredPage& page, TProj& proj, THtmlParser& parser, TUrl& url,
                     const std::function<void(const TPageLink&)>& visit) {
  SetUpCrawlParser(parser, page.PageUrl, page.ModernWeb);
  parser.LoadFromFile(page.File);
  TPageFilter filter(proj, page.StartUrl, page.Level, page.ImgExt, page.PageExt, url,
                     page.ModernWeb);
  for (int i = 0; i < parser.LinkCount(); ++i) {
    const std::string& link = parser.LinkUrl(i);
    const std::string& tag = parser.LinkTag(i);
    const TLinkVerdict verdict = filter.Filter(link, tag);
    visit({link, tag, verdict});
  }
}

std::string PictureFileName(std::string_view fileName, std::string_view jobId) {
  if (IsSafePictureName(fileName)) return std::string(fileName);
  std::string name(jobId);
  const std::string ext = platform::ExtractFileExt(fileName);
  bool plain = ext.size() >= 2 && ext.size() <= MaxExtensionLength;
  for (std::size_t i = 1; plain && i < ext.size(); ++i) plain = IsAsciiLetterOrDigit(ext[i]);
  if (plain) name += ext;
  return name;
}

bool FitsJobFile(std::string_view url) { return platform::ReadsBackWhole(url); }

}  // namespace pictaro
