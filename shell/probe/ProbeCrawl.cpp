// pictaro-probe crawl PAGE --start URL [...] [--modern-web]: what a round of
// the crawl would do with each link of a delivered page, without submitting
// anything: the page is
// read as the page of --parent (default: the start page) at --level, in a
// project with the given limits, counters and queued addresses (the start page
// is always queued, as in every project).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "crawl/LinkFilter.h"
#include "html/HtmlPars.h"
#include "platform/Text.h"
#include "projects/ProjectFolder.h"
#include "shell/probe/Json.h"
#include "shell/probe/Probe.h"

namespace pictaro::probe {

namespace {

constexpr const char* CrawlUsage =
    "usage: pictaro-probe crawl PAGE --start URL [--parent URL] [--level N] [--max-levels N]\n"
    "       [--max-pages N] [--max-images N] [--pages N] [--images N] [--img-ext LIST]\n"
    "       [--page-ext LIST] [--queued URL]... [--modern-web]\n";
// Stands for the job identifier in the local file of a picture renamed after
// its job.
constexpr const char* JobIdPlaceholder = "<JobId>";

struct CrawlOptions {
  std::string Page;
  std::string Start;
  std::optional<std::string> Parent;
  int Level = 0;
  TProj Proj;
  std::string ImgExt = DefaultImgExt;
  std::string PageExt = DefaultPageExt;
  std::vector<std::string> Queued;
  bool ModernWeb = false;
};

bool SetNumber(std::string_view name, std::string_view value, CrawlOptions& options) {
  const auto number = ParseNumber<std::int32_t>(value);
  if (!number) return false;
  if (name == "--level") {
    options.Level = *number;
  } else if (name == "--max-levels") {
    options.Proj.MaxLevels = *number;
  } else if (name == "--max-pages") {
    options.Proj.MaxPages = *number;
  } else if (name == "--max-images") {
    options.Proj.MaxImages = *number;
  } else if (name == "--pages") {
    options.Proj.CurrPages = *number;
  } else if (name == "--images") {
    options.Proj.CurrImages = *number;
  } else {
    return false;
  }
  return true;
}

std::optional<CrawlOptions> ParseCrawlOptions(Args args) {
  if (args.empty()) return std::nullopt;
  CrawlOptions options;
  const TNewProjectFields dialogDefaults;
  options.Proj.MaxLevels = dialogDefaults.MaxLevels;
  options.Proj.MaxPages = dialogDefaults.MaxPages;
  options.Proj.MaxImages = dialogDefaults.MaxImages;
  options.Page = args[0];
  for (std::size_t i = 1; i < args.size();) {
    if (args[i] == "--modern-web") {  // the one option without a value
      options.ModernWeb = true;
      ++i;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string_view name = args[i];
    const std::string_view value = args[i + 1];
    i += 2;
    if (name == "--start") {
      options.Start = value;
    } else if (name == "--parent") {
      options.Parent = std::string(value);
    } else if (name == "--img-ext" || name == "--page-ext") {
      // Upper-cased, as the program's settings hold the lists.
      (name == "--img-ext" ? options.ImgExt : options.PageExt) = UpperAscii(std::string(value));
    } else if (name == "--queued") {
      options.Queued.emplace_back(value);
    } else if (!SetNumber(name, value, options)) {
      return std::nullopt;
    }
  }
  if (options.Start.empty()) return std::nullopt;
  return options;
}

}  // namespace

int ProbeCrawl(Args args) {
  std::optional<CrawlOptions> options = ParseCrawlOptions(args);
  if (!options) {
    std::fputs(CrawlUsage, stderr);
    return 2;
  }
  TProj& proj = options->Proj;
  proj.Links.AddUrl(options->Start);
  for (const std::string& queued : options->Queued) proj.Links.AddUrl(queued);

  const std::string pageUrl = options->Parent.value_or(options->Start);
  const TDeliveredPage page{.File = options->Page,
                            .PageUrl = pageUrl,
                            .Level = options->Level,
                            .StartUrl = options->Start,
                            .ImgExt = options->ImgExt,
                            .PageExt = options->PageExt,
                            .ModernWeb = options->ModernWeb};
  THtmlParser parser;
  TUrl url;
  JsonWriter json;
  json.BeginArray();
  FilterPageLinks(page, proj, parser, url, [&](const TPageLink& link) {
    json.BeginObject();
    json.Key("url").String(link.Url);
    json.Key("tag").String(link.Tag);
    json.Key("outcome").String(OutcomeName(link.Verdict.Outcome));
    if (link.Verdict.Outcome == TLinkOutcome::loPicture) {
      json.Key("file").String(PictureFileName(link.Verdict.FileName, JobIdPlaceholder));
    }
    json.EndObject();
  });
  json.EndArray();
  std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace pictaro::probe
