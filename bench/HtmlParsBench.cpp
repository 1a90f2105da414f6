// The page scanner on real pages: every .html file of the Python documentation
// (the python3-doc package; another folder with PICTARO_BENCH_HTML_DIR), scanned
// with the crawl's settings, against an HTML5 parser (gumbo) building its tree
// and collecting the same attributes, against a bare memchr pass for "<" (the
// limit), against itself following responsive pictures (srcset, data-src,
// data-srcset: the ModernWeb option) and against itself leaving the links as
// written. Then the link list's growth (10k against 100k distinct links, n log n
// keeps the ratio near 12.5) and hostile pages of the sizes the crawl may meet,
// scanned with every tag kind. Prints the tables, then MB/s and the ratios,
// measured again with the contenders in turn.
#include <benchmark/benchmark.h>
#include <gumbo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/DocPages.h"
#include "bench/InTurn.h"
#include "html/HtmlPars.h"

namespace {

using pictaro::THtmlParser;
using pictaro::TParsableTagSet;
using pictaro::bench::BestSeconds;
using pictaro::bench::HtmlFilesUnder;

// Url serves as the base address for the links in Text, so the two have to come from the same
// file.
struct Page {
  std::string Url;
  std::string Text;
};

std::string CorpusDir() {
  const char* dir = std::getenv("PICTARO_BENCH_HTML_DIR");
  return dir != nullptr ? dir : "/usr/share/doc/python3/html";
}

// The pages as the crawl reads them (lines joined with CR LF), each with the
// address it would have on a web site.
const std::vector<Page>& Corpus() {
  // The static is filled on the first call and lives to the end of the program. Later calls return
  // the same vector, so file reading happens once and stays out of the passes as long as something
  // calls Corpus() before the timing starts.
  static const std::vector<Page> pages = [] {
    std::vector<Page> loaded;
    const std::filesystem::path root = CorpusDir();
    for (const std::filesystem::path& file : HtmlFilesUnder(root)) {
      THtmlParser parser;
      parser.LoadFromFile(file.string());
      loaded.push_back(
          {"https://docs.example.org/3/" + std::filesystem::relative(file, root).generic_string(),
           parser.Html()});
    }
    return loaded;
  }();
  return pages;
}

std::size_t CorpusBytes() {
  std::size_t bytes = 0;
  for (const Page& page : Corpus()) bytes += page.Text.size();
  return bytes;
}

bool CheckCorpus(benchmark::State& state) {
  // This call is also what loads the corpus. Each corpus benchmark makes it ahead of its loop,
  // which keeps the loading out of the measured time.
  if (!Corpus().empty()) return true;
  state.SkipWithError(
      ("no .html files in " + CorpusDir() + " (scripts/install-deps.sh --bench installs them)")
          .c_str());
  return false;
}

// One pass of each contender over the corpus.

// The scanner with the crawl's settings, reading every link and tag text.
std::size_t ScannerPass(THtmlParser& parser) {
  std::size_t links = 0;
  for (const Page& page : Corpus()) {
    // The parser is reused from page to page and keeps its settings, so the page's own address
    // goes in before its text. Otherwise relative links would meet the address of the page before.
    parser.SetBaseUrl(page.Url);
    parser.SetHtml(page.Text);
    for (int i = 0; i < parser.LinkCount(); ++i) {
      // Both strings are fetched for each link and their sizes handed to DoNotOptimize, so the
      // compiler cannot drop the reads as unused.
      benchmark::DoNotOptimize(parser.LinkUrl(i).size() + parser.LinkTag(i).size());
      ++links;
    }
  }
  return links;
}

// The attributes the crawl's tag set records, by element.
void CollectLinks(const GumboNode* node, std::vector<std::string>& links) {
  // The union member v.element is valid for element nodes, so the type is tested before it is
  // read. Text and comment nodes end the recursion here.
  if (node->type != GUMBO_NODE_ELEMENT) return;
  const GumboElement& element = node->v.element;
  // Built once, on the first call, and then only searched. An element missing from the map adds no
  // links, but its children are still visited.
  static const std::map<GumboTag, std::vector<const char*>> linkAttributes = {
      {GUMBO_TAG_A, {"href"}},
      {GUMBO_TAG_IMG, {"src", "longdesc", "usemap", "lowsrc"}},
      {GUMBO_TAG_AREA, {"href"}},
      {GUMBO_TAG_FRAME, {"longdesc", "src"}},
      {GUMBO_TAG_IFRAME, {"longdesc", "src"}},
      {GUMBO_TAG_BODY, {"background"}},
  };
  if (const auto names = linkAttributes.find(element.tag); names != linkAttributes.end()) {
    for (const char* name : names->second) {
      // The lookup gives null for an absent attribute. One element can add several links: an img
      // with src and usemap adds two. The value is copied into a string because the tree that owns
      // it is destroyed after the walk.
      if (const GumboAttribute* attribute = gumbo_get_attribute(&element.attributes, name)) {
        links.emplace_back(attribute->value);
      }
    }
  }
  for (unsigned i = 0; i < element.children.length; ++i) {
    CollectLinks(static_cast<const GumboNode*>(element.children.data[i]), links);
  }
}

std::size_t GumboPass() {
  std::size_t links = 0;
  std::vector<std::string> pageLinks;
  for (const Page& page : Corpus()) {
    // Clearing keeps the vector's capacity, so later pages mostly reuse its memory.
    pageLinks.clear();
    GumboOutput* output =
        gumbo_parse_with_options(&kGumboDefaultOptions, page.Text.data(), page.Text.size());
    CollectLinks(output->root, pageLinks);
    // Must follow CollectLinks, which reads the tree, and must get the options used for parsing,
    // since they carry the deallocator. Freeing the tree is part of the time measured for gumbo.
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    links += pageLinks.size();
  }
  return links;
}

std::size_t MemchrPass() {
  std::size_t tags = 0;
  for (const Page& page : Corpus()) {
    const char* at = page.Text.data();
    const char* end = at + page.Text.size();
    // The step past each hit keeps the search from finding the same byte again. In "<a><b>" the
    // hits are at 0 and 3, then the last two bytes give null and the count is 2. After a "<" in
    // the last place the length is 0, which also gives null.
    while ((at = static_cast<const char*>(std::memchr(at, '<', end - at))) != nullptr) {
      ++at;
      ++tags;
    }
  }
  return tags;
}

// ScannerPass and ScanOnce share this one object, and each sets the base address itself, so
// neither depends on what the other left behind. The two variants below are separate objects with
// the same tag set, so their extra option cannot leak into this parser.
THtmlParser& CrawlParser() {
  static THtmlParser parser;
  parser.SetParseTags(TParsableTagSet::FromNumber(132745));
  return parser;
}

// The crawl's scanner leaving the links as written, unresolved.
THtmlParser& UnresolvedParser() {
  static THtmlParser parser;
  parser.SetParseTags(TParsableTagSet::FromNumber(132745));
  parser.SetAbsoluteLinks(false);
  return parser;
}

// The crawl's scanner with https links and responsive pictures followed.
THtmlParser& ModernWebParser() {
  static THtmlParser parser;
  parser.SetParseTags(TParsableTagSet::FromNumber(132745));
  parser.SetResponsivePictures(true);
  return parser;
}

void BM_Scanner(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  std::size_t links = 0;
  for (auto _ : state) links += ScannerPass(CrawlParser());
  // The library expects the total over all iterations, not the bytes of one pass.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CorpusBytes()));
  // The count has grown over all iterations, so it is divided by iterations times pages: 60,000
  // links from 2 passes over 500 pages give 60.
  state.counters["links/page"] =
      static_cast<double>(links) / static_cast<double>(state.iterations() * Corpus().size());
}

void BM_ScannerModernWeb(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  std::size_t links = 0;
  for (auto _ : state) links += ScannerPass(ModernWebParser());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CorpusBytes()));
  state.counters["links/page"] =
      static_cast<double>(links) / static_cast<double>(state.iterations() * Corpus().size());
}

void BM_ScannerUnresolved(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  std::size_t links = 0;
  for (auto _ : state) links += ScannerPass(UnresolvedParser());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CorpusBytes()));
  state.counters["links/page"] =
      static_cast<double>(links) / static_cast<double>(state.iterations() * Corpus().size());
}

void BM_Gumbo(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(GumboPass());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CorpusBytes()));
}

void BM_Memchr(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(MemchrPass());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * CorpusBytes()));
}

// A page of n distinct links in no particular order.
std::string DistinctLinksPage(int n) {
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  // The fixed seed gives the same order in each run, so runs compare. Shuffling a list of 0 to n-1
  // keeps each number exactly once, which is what makes the addresses distinct.
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  std::string page = "<html><body>\r\n";
  for (const int i : order) {
    // Each number gives two addresses, one page and one picture, so n = 10,000 writes 10,000 of
    // each.
    page += "<a href=\"gallery/page" + std::to_string(i) + ".html\">Page " + std::to_string(i) +
            "</a> <img src=\"thumbs/t" + std::to_string(i) + ".jpg\">\r\n";
  }
  return page + "</body></html>\r\n";
}

void ScanPage(benchmark::State& state, const std::string& page, TParsableTagSet tags) {
  THtmlParser parser;
  parser.SetParseTags(tags);
  parser.SetBaseUrl("http://pictures.example.org/index.html");
  int links = 0;
  for (auto _ : state) {
    parser.SetHtml(page);
    // Overwritten in each iteration, not summed: the text is the same every time, so the last
    // count stands for all.
    links = parser.LinkCount();
    benchmark::DoNotOptimize(links);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
  state.counters["links"] = links;
}

// The links of one page under the crawl's settings.
int ScanOnce(const std::string& page) {
  THtmlParser& parser = CrawlParser();
  parser.SetBaseUrl("http://pictures.example.org/index.html");
  parser.SetHtml(page);
  return parser.LinkCount();
}

void BM_DistinctLinks(benchmark::State& state) {
  ScanPage(state, DistinctLinksPage(static_cast<int>(state.range(0))),
           TParsableTagSet::FromNumber(132745));
}

std::string Repeat(std::string_view piece, std::size_t bytes) {
  std::string text;
  // The last piece may run past the target, hence the extra room. The result has at least the
  // requested bytes and less than one piece more: "</object>" repeated to 20 bytes gives 27. The
  // piece must not be empty, or the loop would not end.
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

constexpr std::size_t HostileBytes = 50u << 20;

// Builds the page for one name from HostileKinds; a name that matches no test falls through to the
// nested objects at the end.
std::string HostilePage(const std::string& kind) {
  const std::string links = Repeat("<a href=\"x.html\">x</a><img src=\"y.gif\">\r\n", HostileBytes);
  if (kind == "large") {
    std::string page;
    while (page.size() < HostileBytes) {
      for (const Page& corpusPage : Corpus()) page += corpusPage.Text;
      // With no corpus the inner loop adds nothing and the page would never grow. The generated
      // links already reach HostileBytes, so assigning them ends the outer loop.
      if (Corpus().empty()) page = links;
    }
    return page;
  }
  if (kind == "lessthan") return std::string(1'000'000, '<');
  if (kind == "attributes") return "<x" + Repeat(" <", HostileBytes) + ">";
  // Nothing in the links closes a comment, script or style, so for these three kinds the opened
  // construct runs to the end of the page.
  if (kind == "comment") return "<!--" + links;
  if (kind == "script") return "<script>" + links;
  if (kind == "style") return "<style>" + links;
  if (kind == "quote") return "<img src=\"" + links;
  // The length is given because the literal contains NUL bytes; without it the string would stop
  // at the first one, after 10 of the 17 bytes.
  if (kind == "nul") return Repeat(std::string("<img src=a\0.gif>\0", 17), HostileBytes);
  if (kind == "linebreaks") return Repeat("<img src=\"a\r\n\r\n.gif\"\r\n>", HostileBytes);
  std::string nested;  // "objects": nested code bases, each with a link of its own
  for (int i = 0; nested.size() < HostileBytes / 2; ++i) {
    // An opening tag is 29 to 34 bytes and a closing one is 9, so the two halves are not balanced:
    // about 774,000 openings meet about 2.9 million closings, and the surplus closings arrive with
    // nothing open.
    nested += "<object codebase=\"c" + std::to_string(i) + "\" data=d>";
  }
  return nested + Repeat("</object>", HostileBytes / 2);
}

// BM_Hostile receives an index into this array, so its DenseRange must cover exactly these
// entries, now 0 to 9.
const char* const HostileKinds[] = {"large", "lessthan", "attributes", "comment",    "script",
                                    "style", "quote",    "nul",        "linebreaks", "objects"};

void BM_Hostile(benchmark::State& state) {
  const std::string page = HostilePage(HostileKinds[state.range(0)]);
  state.SetLabel(HostileKinds[state.range(0)]);
  ScanPage(state, page, TParsableTagSet::All());
}

BENCHMARK(BM_Scanner)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ScannerModernWeb)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_ScannerUnresolved)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Gumbo)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_Memchr)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_DistinctLinks)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->MinTime(1);
// With the iteration count fixed at one, each page is built and scanned a single time.
BENCHMARK(BM_Hostile)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintRatios() {
  if (!Corpus().empty()) {
    // The results are seconds in the order of the arguments: scanner, gumbo, memchr.
    const auto corpus = BestSeconds(
        3, [] { return ScannerPass(CrawlParser()); }, GumboPass, MemchrPass);
    const double megabytes = static_cast<double>(CorpusBytes()) / 1e6;
    std::printf("\ncorpus: %zu pages, %.1f MB from %s (best of 3, in turn)\n", Corpus().size(),
                megabytes, CorpusDir().c_str());
    std::printf("scanner %.0f MB/s, gumbo %.0f MB/s, memchr %.0f MB/s\n", megabytes / corpus[0],
                megabytes / corpus[1], megabytes / corpus[2]);
    // The bytes are the same for both, so the ratio of speeds is the inverse ratio of times. For
    // 100 MB in 0.5 s against 10 s, 200 MB/s over 10 MB/s equals 10 / 0.5 = 20x.
    std::printf("scanner / gumbo: %.1fx (goal at least 18x)\n", corpus[1] / corpus[0]);
    std::printf("memchr / scanner: %.1fx (goal: within 12x)\n", corpus[0] / corpus[2]);
    // The plain scanner is timed again here rather than taken from the result above, so both sides
    // of the ratio come from the same turns.
    const auto modern = BestSeconds(
        5, [] { return ScannerPass(CrawlParser()); },
        [] { return ScannerPass(ModernWebParser()); });
    std::printf(
        "responsive pictures off %.0f MB/s, on %.0f MB/s (best of 5, in turn): on / off %.2f "
        "(goal at least 0.90)\n",
        megabytes / modern[0], megabytes / modern[1], modern[0] / modern[1]);
    const auto unresolved = BestSeconds(
        5, [] { return ScannerPass(CrawlParser()); },
        [] { return ScannerPass(UnresolvedParser()); });
    std::printf(
        "links resolved %.0f MB/s, as written %.0f MB/s (best of 5, in turn): as written / "
        "resolved %.2f (goal above 1: resolving costs more than not)\n",
        megabytes / unresolved[0], megabytes / unresolved[1], unresolved[0] / unresolved[1]);
  }
  // Both pages are built before the timing, and outside the corpus check, so the growth ratio is
  // printed even when no documentation is installed.
  const std::string small = DistinctLinksPage(10'000);
  const std::string large = DistinctLinksPage(100'000);
  // For n log n the expected ratio is 10 * log(100,000) / log(10,000) = 10 * 5 / 4 = 12.5;
  // quadratic growth would give about 100.
  const auto growth = BestSeconds(
      15, [&small] { return ScanOnce(small); }, [&large] { return ScanOnce(large); });
  std::printf(
      "10k links %.1f ms, 100k links %.1f ms (best of 15, in turn): ratio %.1f (must "
      "stay under 15)\n",
      growth[0] * 1e3, growth[1] * 1e3, growth[1] / growth[0]);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever is left is a mistake, and the program
  // stops before any measuring.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  // Does its own timing and uses no result of the run above, so a benchmark filter on the command
  // line does not shorten it.
  PrintRatios();
  benchmark::Shutdown();
  return 0;
}
