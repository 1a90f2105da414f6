// The thumbnail page of a folder of 1,000 pictures: MakeIndexPage (tidying pass,
// listing pass, page text, atomic write) against a bare pass that lists the same
// folder twice and writes a file of the same size with plain writes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/TimesReporter.h"
#include "gallery/Indexer.h"
#include "platform/Files.h"
#include "tests/TempDir.h"

namespace {

constexpr int PictureCount = 1000;

// A project folder of pictures with sizes as a gallery has them (sparse files),
// and the page's path beside it.
struct Gallery {
  Gallery() {
    for (int i = 0; i < PictureCount; ++i) {
      const std::string path = Folder + "IMG_" + std::to_string(4000 + i) + ".jpg";
      std::FILE* file = std::fopen(path.c_str(), "wb");
      if (file) std::fclose(file);
      [[maybe_unused]] const int sized = truncate(path.c_str(), 20000 + 997 * i);
    }
    Options.IndexFile = Root / "PicIdx.htm";
    Options.ImgExt = "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX";
    Options.CountLimit = PictureCount;
    Options.SetStatusText = [](const std::string&) {};
  }
  pictaro::test::TempDir Root;
  pictaro::test::TempDir Pictures;
  const std::string Folder = Pictures.Path() + "/";
  pictaro::TIndexPageOptions Options;
};

Gallery& TheGallery() {
  static Gallery gallery;
  return gallery;
}

void MakeIndexPageOf1000(benchmark::State& state) {
  Gallery& gallery = TheGallery();
  for (auto _ : state) {
    benchmark::DoNotOptimize(pictaro::MakeIndexPage(gallery.Folder, 64, gallery.Options));
  }
}
BENCHMARK(MakeIndexPageOf1000)->Unit(benchmark::kMicrosecond);

// The peer: the two listings and a file of the page's size, nothing else.
void ListTwiceAndWrite(benchmark::State& state) {
  Gallery& gallery = TheGallery();
  pictaro::MakeIndexPage(gallery.Folder, 64, gallery.Options);
  std::string page;
  if (!pictaro::platform::ReadWholeFile(gallery.Options.IndexFile, page)) {
    state.SkipWithError("no page");
    return;
  }
  const std::string peerFile = gallery.Root / "peer.htm";
  for (auto _ : state) {
    benchmark::DoNotOptimize(pictaro::platform::ListDirectory(gallery.Folder));
    benchmark::DoNotOptimize(pictaro::platform::ListDirectory(gallery.Folder));
    std::FILE* file = std::fopen(peerFile.c_str(), "wb");
    if (!file) continue;
    std::fwrite(page.data(), 1, page.size(), file);
    std::fclose(file);
  }
}
BENCHMARK(ListTwiceAndWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pictaro::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double page = reporter.RealSeconds("MakeIndexPageOf1000") * 1e6;
  const double bare = reporter.RealSeconds("ListTwiceAndWrite") * 1e6;
  if (page > 0 && bare > 0) {
    std::printf("MakeIndexPage of %d pictures: %.0f us; two listings and a plain write: %.0f us\n",
                PictureCount, page, bare);
    std::printf("MakeIndexPage / bare pass: %.2fx (goal <= 3x)\n", page / bare);
  }
  benchmark::Shutdown();
  return 0;
}
