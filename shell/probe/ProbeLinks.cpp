// pictaro-probe links FILE [--base URL] [--tags N] [--relative] [--start N]
// [--end N] [--modern-web]: the links the page scanner finds in a page file, in
// the order it returns them, each with the text of its tag or anchor; with
// --modern-web also the pictures of responsive pages. Positions are 0-based
// byte offsets into the loaded text (lines end with CR LF there).
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "html/HtmlPars.h"
#include "shell/probe/Json.h"
#include "shell/probe/Probe.h"

namespace pictaro::probe {

namespace {

constexpr const char* LinksUsage =
    "usage: pictaro-probe links FILE [--base URL] [--tags N] [--relative] [--start N] [--end N]\n"
    "       [--modern-web]\n";

struct LinksOptions {
  std::string File;
  std::string BaseUrl;
  TParsableTagSet Tags = TParsableTagSet::All();
  bool Relative = false;
  bool ModernWeb = false;
  std::optional<std::size_t> Start;
  std::optional<std::size_t> End;
};

std::optional<LinksOptions> ParseLinksOptions(Args args) {
  if (args.empty()) return std::nullopt;
  LinksOptions options;
  options.File = args[0];
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (name == "--relative") {
      options.Relative = true;
      continue;
    }
    if (name == "--modern-web") {
      options.ModernWeb = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;
    const std::string_view value = args[++i];
    if (name == "--base") {
      options.BaseUrl = value;
    } else if (name == "--tags") {
      const auto tags = ParseNumber<std::uint32_t>(value);
      if (!tags) return std::nullopt;
      options.Tags = TParsableTagSet::FromNumber(*tags);
    } else if (name == "--start" || name == "--end") {
      const auto pos = ParseNumber<std::size_t>(value);
      if (!pos) return std::nullopt;
      (name == "--start" ? options.Start : options.End) = pos;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int ProbeLinks(Args args) {
  const std::optional<LinksOptions> options = ParseLinksOptions(args);
  if (!options) {
    std::fputs(LinksUsage, stderr);
    return 2;
  }
  THtmlParser parser;
  parser.LoadFromFile(options->File);
  parser.SetBaseUrl(options->BaseUrl);
  parser.SetParseTags(options->Tags);
  parser.SetAbsoluteLinks(!options->Relative);
  parser.SetResponsivePictures(options->ModernWeb);
  if (options->Start) parser.SetStartPos(*options->Start);
  if (options->End) parser.SetEndPos(*options->End);

  JsonWriter json;
  json.BeginArray();
  for (int i = 0; i < parser.LinkCount(); ++i) {
    json.BeginObject();
    json.Key("url").String(parser.LinkUrl(i));
    json.Key("tag").String(parser.LinkTag(i));
    json.EndObject();
  }
  json.EndArray();
  std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

}  // namespace pictaro::probe
