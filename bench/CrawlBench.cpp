// ProcessPage on real pages: every .html file of the Python documentation (the
// python3-doc package; another folder with PICTARO_BENCH_HTML_DIR), each read as
// the start page of a fresh project with the largest limits the new-project
// dialog offers (9 levels, 99 pages, 300 pictures), so that every page adds as
// many jobs as it can. The jobs are counted, not written (the identifiers come
// from the registry as always); the journal and Project.dat are written to disk
// durably, as the crawl writes them. Against the scanner alone on the same
// files (load and read every link) and the crawl's filter without any writing.
// Prints the tables, then ms per page and the ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/DocPages.h"
#include "bench/TimesReporter.h"
#include "crawl/Crawl.h"
#include "platform/Files.h"
#include "tests/crawl/CrawlProgram.h"

namespace {

using namespace pictaro;
namespace fs = std::filesystem;

std::string CorpusDir() {
  const char* dir = std::getenv("PICTARO_BENCH_HTML_DIR");
  return dir != nullptr ? dir : "/usr/share/doc/python3/html";
}

class CountingJobs : public TJobQueue {
 public:
  void Submit(const TNMJob&) override { ++Count; }
  void MakeDurable() override {}
  bool IsWritten(const std::string&) override { return true; }
  TJobState State(const std::string&) override { return jsQueued; }
  void Delete(const std::string&) override {}
  std::optional<TJobTarget> Target(const std::string&) override { return std::nullopt; }
  std::string FailureReason(const std::string&) override { return {}; }
  long Count = 0;
};

struct Page {
  std::string Url;
  std::string File;   // the corpus file
  std::string JobId;  // its name in the Temp folder
};

// A program folder with one project, and the corpus pages in its Temp folder.
struct Setup {
  std::string Folder;
  CountingJobs Jobs;
  test::CrawlProgram Program{Folder, Jobs};
  TProjectEntry* Entry = nullptr;
  std::vector<Page> Pages;

  explicit Setup(std::string folder) : Folder(std::move(folder)) {
    setenv("XDG_CONFIG_HOME", (Folder + "/config").c_str(), 1);
    fs::create_directories(Program.Settings.ProjectFolder("Docs"));
    Entry = &Program.Projects.Add("Docs");
    const fs::path root = CorpusDir();
    unsigned id = 0x10000000;
    for (const fs::path& file : bench::HtmlFilesUnder(root)) {
      char jobId[9];
      std::snprintf(jobId, sizeof jobId, "%08X", ++id);
      Page page{"http://docs.example.org/3/" + fs::relative(file, root).generic_string(),
                file.string(), jobId};
      fs::copy_file(file, Program.Settings.TempDir + page.JobId + ".htm");
      Pages.push_back(std::move(page));
    }
  }

  // The page as the start page of a fresh project.
  void FreshProject(const Page& page) {
    auto proj = std::make_unique<TProj>();
    proj->Links.AddUrl(page.Url).JobId = page.JobId;
    proj->MaxLevels = 9;
    proj->MaxPages = 99;
    proj->MaxImages = 300;
    Program.Projects.SetProject(*Entry, std::move(proj));
  }
};

Setup& TheSetup() {
  static Setup setup = [] {
    std::string pattern = (fs::temp_directory_path() / "pictaro-bench-XXXXXX").string();
    return Setup(mkdtemp(pattern.data()) ? pattern : "/tmp");
  }();
  return setup;
}

bool CheckCorpus(benchmark::State& state) {
  if (!TheSetup().Pages.empty()) return true;
  state.SkipWithError(
      ("no .html files in " + CorpusDir() + " (scripts/install-deps.sh --bench installs them)")
          .c_str());
  return false;
}

// The peer: the scanner with the crawl's settings, loading and reading every link.
void BM_Scanner(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  Setup& setup = TheSetup();
  THtmlParser parser;
  size_t i = 0;
  for (auto _ : state) {
    const Page& page = setup.Pages[i++ % setup.Pages.size()];
    SetUpCrawlParser(parser, page.Url);
    parser.LoadFromFile(setup.Program.Settings.TempDir + page.JobId + ".htm");
    for (int link = 0; link < parser.LinkCount(); ++link) {
      benchmark::DoNotOptimize(parser.LinkUrl(link).size() + parser.LinkTag(link).size());
    }
  }
}

// The scanner and the crawl's filter, nothing written.
void BM_Filter(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  Setup& setup = TheSetup();
  THtmlParser parser;
  TUrl url;
  size_t i = 0;
  long added = 0;
  for (auto _ : state) {
    const Page& page = setup.Pages[i++ % setup.Pages.size()];
    TProj proj;
    proj.Links.AddUrl(page.Url);
    proj.MaxLevels = 9;
    proj.MaxPages = 99;
    proj.MaxImages = 300;
    const TDeliveredPage delivered{.File = setup.Program.Settings.TempDir + page.JobId + ".htm",
                                   .PageUrl = page.Url,
                                   .StartUrl = page.Url,
                                   .ImgExt = DefaultImgExt,
                                   .PageExt = DefaultPageExt};
    FilterPageLinks(delivered, proj, parser, url,
                    [&](const TPageLink& link) { added += link.Verdict.IsNew(); });
  }
  state.counters["jobs/page"] = benchmark::Counter(static_cast<double>(added) / state.iterations());
}

void BM_ProcessPage(benchmark::State& state) {
  if (!CheckCorpus(state)) return;
  Setup& setup = TheSetup();
  size_t i = 0;
  const long before = setup.Jobs.Count;
  for (auto _ : state) {
    const Page& page = setup.Pages[i++ % setup.Pages.size()];
    state.PauseTiming();
    setup.FreshProject(page);
    state.ResumeTiming();
    setup.Program.Crawl.ProcessPage(page.JobId + ".htm");
  }
  state.counters["jobs/page"] =
      benchmark::Counter(static_cast<double>(setup.Jobs.Count - before) / state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const auto pages = static_cast<benchmark::IterationCount>(TheSetup().Pages.size());
  benchmark::RegisterBenchmark("BM_Scanner", BM_Scanner)
      ->Iterations(pages)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Filter", BM_Filter)
      ->Iterations(pages)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_ProcessPage", BM_ProcessPage)
      ->Iterations(pages)
      ->Unit(benchmark::kMillisecond);
  pictaro::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double scanner = reporter.RealSeconds("BM_Scanner");
  const double filter = reporter.RealSeconds("BM_Filter");
  const double process = reporter.RealSeconds("BM_ProcessPage");
  std::printf("%zu pages: scanner %.3f ms/page, filter %.3f ms/page, ProcessPage %.3f ms/page\n",
              TheSetup().Pages.size(), scanner * 1e3, filter * 1e3, process * 1e3);
  if (scanner > 0) {
    std::printf(
        "filter/scanner: %.2f   ProcessPage/scanner: %.2f   ProcessPage cpu/scanner: %.2f\n",
        filter / scanner, process / scanner,
        reporter.CpuSeconds("BM_ProcessPage") / reporter.CpuSeconds("BM_Scanner"));
  }
  std::error_code ignored;
  fs::remove_all(TheSetup().Folder, ignored);
  benchmark::Shutdown();
  return 0;
}
