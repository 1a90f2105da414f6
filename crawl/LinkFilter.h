// Which links of a delivered page become new jobs of its project: every valid
// http link (and https link, when the crawl follows them) is classed as a picture or a page and
// held against the project's limits and scope, in one fixed order of tests. The outcome of each
// link is a value, so the crawl, pictaro-probe and the tests see the same decision.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "html/HtmlPars.h"
#include "html/Url.h"
#include "projects/Proj.h"

namespace pictaro {

// The tags the crawl reads links from: A, IMG, AREA, FRAME, IFRAME and BODY.
inline constexpr std::uint32_t CrawlParseTags = 132745;

enum class TLinkOutcome {
  loPicture,           // a new picture job
  loPage,              // a new page job
  loInvalidOrNotHttp,  // not a valid http (or followed https) address
  loNotPictureOrPage,  // neither extension list nor an IMG tag
  loPictureLimit,      // the project has all the pictures it may queue
  loLevelLimit,        // the page that links it is at the deepest level followed
  loPageLimit,         // the project has all the pages it may queue
  loHost,              // a page on another host
  loScope,             // a page outside the start page's folder
  loQueued,            // the address is queued already
  loTooLong,           // the address would not fit in a job file
};

// "picture", "page", "invalid-or-not-http", ...: the outcome as pictaro-probe
// prints it.
std::string_view OutcomeName(TLinkOutcome outcome);

struct TLinkVerdict {
  TLinkOutcome Outcome = TLinkOutcome::loInvalidOrNotHttp;
  // For a picture: the file name of its address (unescaped), which the picture's
  // job takes as its local file when that name is safe.
  std::string FileName;

  bool IsNew() const {
    return Outcome == TLinkOutcome::loPicture || Outcome == TLinkOutcome::loPage;
  }
};

// The links of one page, filtered in the order the scanner returns them. The
// project is only read (its links looked up): the links a page adds are counted
// here against the limits and remembered as queued, and the caller adds them to
// the project once their jobs are written.
class TPageFilter {
 public:
  // startUrl: the project's start page, whose scope the pages must stay in;
  // parentLevel: the level of the page the links come from; imgExt, pageExt:
  // upper-case extension lists, comma-separated, without dots. url is the
  // crawl's scratch address, left holding the last link filtered. With
  // followHttps, https links count as http links do; the scheme is part of the
  // scope, so pages stay on the start page's scheme while pictures come over
  // either.
  TPageFilter(TProj& proj, std::string_view startUrl, int parentLevel, std::string_view imgExt,
              std::string_view pageExt, TUrl& url, bool followHttps = false);

  // One link with the tag text the scanner reported for it.
  TLinkVerdict Filter(const std::string& link, std::string_view tag);

  int CurrPages() const { return FCurrPages; }
  int CurrImages() const { return FCurrImages; }

 private:
  TLinkOutcome Classify(const std::string& link, std::string_view tag, bool& isImage);
  bool IsQueued(const std::string& link);

  TProj& FProj;
  TUrl& FUrl;
  std::string FStartHost;
  std::string FStartScope;
  int FParentLevel;
  std::string FImgList;   // "," + list + ","
  std::string FPageList;  // "," + list + ","
  int FCurrPages;
  int FCurrImages;
  std::unordered_set<std::string> FAdded;
};

// Sets the scanner up as the crawl reads a page: the crawl's tags, links made
// absolute against the address the page was asked for, and with
// responsivePictures the pictures of srcset, data-src and data-srcset.
void SetUpCrawlParser(THtmlParser& parser, std::string_view pageUrl,
                      bool responsivePictures = false);

// A delivered page as the crawl reads it: the file, the address it was asked
// for (its links' base) and its level, in a project that starts at StartUrl,
// with the extension lists and the https option of the crawl's settings.
struct TDeliveredPage {
  std::string File;
  std::string_view PageUrl;
  int Level = 0;
  std::string_view StartUrl;
  std::string_view ImgExt;
  std::string_view PageExt;
  bool ModernWeb = false;
};

// One link of the page with the crawl's verdict on it.
struct TPageLink {
  const std::string& Url;
  const std::string& Tag;
  const TLinkVerdict& Verdict;
};

// Reads the page and holds each of its links against the project, in the
// order the scanner returns them, calling visit for each. The project is only
// read: the links the page adds count against its limits as they go. parser
// and url are the crawl's scratch objects.
void FilterPageLinks(const TDeliveredPage& page, TProj& proj, THtmlParser& parser, TUrl& url,
                     const std::function<void(const TPageLink&)>& visit);

// The local file of a picture job: the address's own file name where that is a
// plain file name, else the job identifier with the address's extension (when
// short and plain). Never empty, never a path, never hidden, never a name the
// program keeps in a project folder itself.
std::string PictureFileName(std::string_view fileName, std::string_view jobId);

// Whether the address reads back whole from a job file.
bool FitsJobFile(std::string_view url);

}  // namespace pictaro
