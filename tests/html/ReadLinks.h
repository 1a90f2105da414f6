// A scanned page's links as (address, tag text) pairs, and the tag sets the
// tests scan with: the crawl's own and every tag.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "html/HtmlPars.h"

namespace pictaro::test {

using Links = std::vector<std::pair<std::string, std::string>>;  // url, tag text

constexpr std::uint32_t CrawlTags = 132745;
constexpr std::uint32_t AllTags = 1048575;

inline Links ReadLinks(THtmlParser& parser) {
  Links links;
  for (int i = 0; i < parser.LinkCount(); ++i)
    links.emplace_back(parser.LinkUrl(i), parser.LinkTag(i));
  return links;
}

}  // namespace pictaro::test
