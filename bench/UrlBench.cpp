// The URL model and the resolver against libcurl's URL API, on the links of
// real pages: every href and src value of the HTML documentation installed by
// scripts/install-deps.sh --bench, each page taken as served from
// http://localhost at its file path.
//   parse:   TUrl::Parse + Compose("SHPD", true) per absolute link, against
//            curl_url_set of the whole URL and curl_url_get of scheme, host,
//            port and path.
//   resolve: AbsoluteUrl(ref, base) per link, against libcurl resolving the
//            link on a copy of a handle that holds the page's address.
// Prints the table, then ns per URL for each and the ratio libcurl / ours,
// measured again with the two in turn (best of rounds), and the allocations
// ours makes per URL, also for links whose results fit a string's own buffer.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/AllocationCount.h"
#include "bench/DocPages.h"
#include "bench/InTurn.h"
#include "html/AbsUrl.h"
#include "html/Url.h"

namespace {

namespace fs = std::filesystem;
using pictaro::bench::BestSeconds;

constexpr const char* DocumentationFolders[] = {"/usr/share/doc/python3.11/html",
                                                "/usr/share/debian-reference"};
// Both the raw links and those libcurl could resolve must reach this count, or main stops with 1
// before measuring.
constexpr size_t MinimumLinks = 10000;

struct Link {
  std::string Ref;
  size_t Page;  // index into Corpus::Bases
};

// Bases and BaseHandles run in parallel: LoadCorpus appends to both together, so a Link's Page is
// good for either. AbsoluteUrls does not line up with Links, as links that fail to resolve are
// left out of it. The handles are owned here and freed at the end of main.
struct Corpus {
  std::vector<std::string> Bases;
  std::vector<CURLU*> BaseHandles;
  std::vector<Link> Links;
  std::vector<std::string> AbsoluteUrls;  // the links resolved by libcurl
};

// Global because the registered benchmarks receive nothing but their State; filled once, before
// the first of them runs.
Corpus corpus;

// A file that cannot be opened gives an empty string, so its page counts but adds no links.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Erases the "amp;" and searches on after the "&" it keeps, so each value is decoded once:
// "&amp;amp;" becomes "&amp;", not "&". Other entities stay as they are.
std::string DecodeAmpersands(std::string value) {
  for (size_t at = value.find("&amp;"); at != std::string::npos; at = value.find("&amp;", at + 1))
    value.erase(at + 1, 4);
  return value;
}

// The quoted values of the href and src attributes of a page.
std::vector<std::string> AttributeValues(const std::string& html) {
  std::vector<std::string> values;
  // The lowered copy is only for finding names. It changes A to Z byte for byte, so a position in
  // it is also valid in html, from which the values are cut with their case kept.
  std::string lower(html);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  // The leading space keeps names that merely end in these, such as data-src, from matching.
  for (const std::string_view name : {" href=", " src="}) {
    for (size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
      const size_t open = at + name.size();
      if (open >= html.size() || (html[open] != '"' && html[open] != '\'')) continue;
      // The closing quote must be of the opening kind, so an apostrophe inside double quotes stays
      // in the value. For ` href="a.html"` at 0, open is 6 and close 13, which cuts 6 characters
      // from 7.
      const size_t close = html.find(html[open], open + 1);
      if (close == std::string::npos) continue;
      values.push_back(DecodeAmpersands(html.substr(open + 1, close - open - 1)));
    }
  }
  return values;
}

// Setting a relative reference on a handle that holds an address resolves it against that address
// and overwrites it, hence the copy. Returns an empty string when libcurl refuses the link; text
// is then still null, which curl_free accepts.
std::string CurlResolve(CURLU* base, const std::string& ref) {
  CURLU* handle = curl_url_dup(base);
  std::string result;
  char* text = nullptr;
  if (curl_url_set(handle, CURLUPART_URL, ref.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(handle, CURLUPART_URL, &text, 0) == CURLUE_OK) {
    result = text;
  }
  curl_free(text);
  curl_url_cleanup(handle);
  return result;
}

bool LoadCorpus() {
  std::vector<fs::path> pages;
  for (const char* folder : DocumentationFolders) {
    const std::vector<fs::path> found = pictaro::bench::HtmlFilesUnder(folder);
    pages.insert(pages.end(), found.begin(), found.end());
  }
  for (const fs::path& page : pages) {
    const std::string base = "http://localhost" + page.string();
    CURLU* handle = curl_url();
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) {
      curl_url_cleanup(handle);
      continue;
    }
    // Bases.size() is the index this page's address is about to get, so the links must be added
    // before the address is. A page whose address was refused has left the loop by now and adds
    // neither.
    for (std::string& ref : AttributeValues(ReadFile(page)))
      corpus.Links.push_back({std::move(ref), corpus.Bases.size()});
    corpus.Bases.push_back(base);
    corpus.BaseHandles.push_back(handle);
  }
  for (const Link& link : corpus.Links) {
    std::string url = CurlResolve(corpus.BaseHandles[link.Page], link.Ref);
    if (!url.empty()) corpus.AbsoluteUrls.push_back(std::move(url));
  }
  return corpus.Links.size() >= MinimumLinks && corpus.AbsoluteUrls.size() >= MinimumLinks;
}

// Call after the timing loop, when the iteration count is final. The urls counter is scaled by the
// iterations and divided by the time, so it shows URLs per second. A negative allocationsBefore
// leaves the allocation counter out.
void PerUrlCounters(benchmark::State& state, size_t urls, long allocationsBefore) {
  state.counters["urls"] =
      benchmark::Counter(static_cast<double>(urls), benchmark::Counter::kIsIterationInvariantRate);
  if (allocationsBefore >= 0) {
    const long made = pictaro::bench::AllocationCount() - allocationsBefore;
    // For example, 200000 allocations over 10000 URLs and 10 iterations give 2 per URL.
    state.counters["allocs_per_url"] = static_cast<double>(made) / static_cast<double>(urls) /
                                       static_cast<double>(state.iterations());
  }
}

// One pass of each contender over the corpus.

std::size_t ParseComposeOurs(const std::vector<std::string>& urls) {
  // Static, so that constructing it is paid for once and not in every pass.
  static pictaro::TUrl url;
  std::size_t bytes = 0;
  for (const std::string& text : urls) {
    url.Parse(text);
    const std::string scope = url.Compose("SHPD", true);
    // The sum makes the pass's result depend on each composed string.
    bytes += scope.size();
  }
  return bytes;
}

std::size_t ParseComposeCurl() {
  CURLU* handle = curl_url();
  constexpr CURLUPart parts[] = {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT, CURLUPART_PATH};
  for (const std::string& text : corpus.AbsoluteUrls) {
    curl_url_set(handle, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    for (const CURLUPart part : parts) {
      char* value = nullptr;
      // The flag yields the scheme's default port when the URL names none, 80 for http, as our
      // composed form also spells it out.
      curl_url_get(handle, part, &value, CURLU_DEFAULT_PORT);
      benchmark::DoNotOptimize(value);
      curl_free(value);
    }
  }
  curl_url_cleanup(handle);
  return corpus.AbsoluteUrls.size();
}

std::size_t ResolveOurs(const std::vector<Link>& links, const std::vector<std::string>& bases) {
  std::size_t bytes = 0;
  for (const Link& link : links) {
    const std::string url = pictaro::AbsoluteUrl(link.Ref, bases[link.Page]);
    bytes += url.size();
  }
  return bytes;
}

// The copy of the base handle is part of the measured cost, since resolving overwrites the handle
// it works on.
std::size_t ResolveCurl() {
  for (const Link& link : corpus.Links) {
    CURLU* handle = curl_url_dup(corpus.BaseHandles[link.Page]);
    char* url = nullptr;
    curl_url_set(handle, CURLUPART_URL, link.Ref.c_str(), CURLU_NON_SUPPORT_SCHEME);
    curl_url_get(handle, CURLUPART_URL, &url, 0);
    benchmark::DoNotOptimize(url);
    curl_free(url);
    curl_url_cleanup(handle);
  }
  return corpus.Links.size();
}

void ParseCompose_Ours(benchmark::State& state) {
  const long before = pictaro::bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(ParseComposeOurs(corpus.AbsoluteUrls));
  PerUrlCounters(state, corpus.AbsoluteUrls.size(), before);
}

void ParseCompose_Curl(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseComposeCurl());
  PerUrlCounters(state, corpus.AbsoluteUrls.size(), -1);
}

void Resolve_Ours(benchmark::State& state) {
  const long before = pictaro::bench::AllocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(ResolveOurs(corpus.Links, corpus.Bases));
  PerUrlCounters(state, corpus.Links.size(), before);
}

void Resolve_Curl(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ResolveCurl());
  PerUrlCounters(state, corpus.Links.size(), -1);
}

BENCHMARK(ParseCompose_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseCompose_Curl)->Unit(benchmark::kMillisecond);
BENCHMARK(Resolve_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(Resolve_Curl)->Unit(benchmark::kMillisecond);

// Expects our seconds first and libcurl's second. With 20000 URLs, perUrl is 50000, so a pass of
// 0.004 s prints as 200 ns; a ratio above 1 means ours is faster.
void PrintRatio(const char* what, const std::vector<double>& seconds, size_t urls) {
  const double perUrl = 1e9 / static_cast<double>(urls);
  std::printf("%-8s ours %7.1f ns/url   libcurl %7.1f ns/url   libcurl/ours %5.1fx  (%zu urls)\n",
              what, seconds[0] * perUrl, seconds[1] * perUrl, seconds[1] / seconds[0], urls);
}

// Counts over a single pass, so whatever the caller allocated to prepare its input stays out of
// the figure.
template <typename Pass>
double AllocationsPerUrl(Pass pass, size_t urls) {
  const long before = pictaro::bench::AllocationCount();
  benchmark::DoNotOptimize(pass());
  return static_cast<double>(pictaro::bench::AllocationCount() - before) /
         static_cast<double>(urls);
}

// Links whose results fit a string's own buffer of 15 bytes: "http://h7:80/"
// composed, "http://h/a7" resolved.
void PrintAllocations() {
  std::vector<std::string> shortUrls;
  std::vector<Link> shortLinks;
  const std::vector<std::string> shortBases = {"http://h/"};
  // The remainder keeps the number to one digit, so the results stay at 13 bytes composed and 11
  // resolved.
  for (int i = 0; i < 10000; ++i) {
    shortUrls.push_back("http://h" + std::to_string(i % 10) + "/");
    shortLinks.push_back({"a" + std::to_string(i % 10), 0});
  }
  std::printf(
      "allocations per url: parse %.2f, resolve %.2f; when the result fits a string's own "
      "buffer: parse %.2f, resolve %.2f (goal 0)\n",
      AllocationsPerUrl([] { return ParseComposeOurs(corpus.AbsoluteUrls); },
                        corpus.AbsoluteUrls.size()),
      AllocationsPerUrl([] { return ResolveOurs(corpus.Links, corpus.Bases); },
                        corpus.Links.size()),
      AllocationsPerUrl([&] { return ParseComposeOurs(shortUrls); }, shortUrls.size()),
      AllocationsPerUrl([&] { return ResolveOurs(shortLinks, shortBases); }, shortLinks.size()));
}

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  if (!LoadCorpus()) {
    std::fprintf(stderr,
                 "bench_url: fewer than %zu links found in the documentation pages; "
                 "run scripts/install-deps.sh --bench\n",
                 MinimumLinks);
    return 1;
  }
  std::printf("%zu pages, %zu links, %zu absolute URLs\n", corpus.Bases.size(), corpus.Links.size(),
              corpus.AbsoluteUrls.size());
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows; anything left over ends the run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nbest of 5, in turn:\n");
  // The order of the passes sets the order of the seconds PrintRatio reads: ours, then libcurl.
  PrintRatio("parse",
             BestSeconds(
                 5, [] { return ParseComposeOurs(corpus.AbsoluteUrls); }, ParseComposeCurl),
             corpus.AbsoluteUrls.size());
  PrintRatio("resolve",
             BestSeconds(
                 5, [] { return ResolveOurs(corpus.Links, corpus.Bases); }, ResolveCurl),
             corpus.Links.size());
  PrintAllocations();
  // The resolving passes copy these handles, so they are freed only after the last measurement.
  for (CURLU* handle : corpus.BaseHandles) curl_url_cleanup(handle);
  curl_global_cleanup();
  return 0;
}
