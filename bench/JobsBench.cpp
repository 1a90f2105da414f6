// Submitting jobs: a picture job's Submit (the state file and the job file,
// each written whole and atomically) against writing the same two final files
// once with plain writes; a page's batch of jobs as the crawl makes it (their
// identifiers in one synced advance of the counter, the Submits, one sync of
// the file system) per job; and 300 jobs in such batches, as a crawl of a big
// gallery does.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/TimesReporter.h"
#include "jobs/NMJobs.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "tests/TempDir.h"

namespace {

// A registry and a download manager installation of the benchmark's own.
struct Installation {
  Installation() {
    setenv("XDG_CONFIG_HOME", Config.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", Config.Path().c_str(), 1);
    for (const char* folder : {"Data/Jobs", "Data/State", "Data/Partial"}) {
      std::filesystem::create_directories(Nm / folder);
    }
    std::ofstream(Nm / "morvane") << "";
    pictaro::platform::RegWriteString(
        pictaro::platform::Hive::LocalMachine,
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe", "", Nm / "morvane");
  }
  pictaro::test::TempDir Config;
  pictaro::test::TempDir Nm;
};

Installation& Install() {
  static Installation installation;
  return installation;
}

pictaro::TNMJob PictureJob() {
  pictaro::TNMJob job("Gallery");
  job.Url = "http://photos.example/albums/2026/summer/IMG_4711.jpg";
  job.LocalFile = "IMG_4711.jpg";
  job.LocalFolder = "/home/user/Pictures/Gallery/";
  return job;
}

void SubmitPictureJob(benchmark::State& state) {
  Install();
  for (auto _ : state) {
    state.PauseTiming();
    const pictaro::TNMJob job = PictureJob();
    state.ResumeTiming();
    job.Submit();
    state.PauseTiming();
    pictaro::DeleteJob(job.JobId);
    state.ResumeTiming();
  }
}
BENCHMARK(SubmitPictureJob)->Unit(benchmark::kMicrosecond);

void WriteFile(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// The peer: the same two files, written once each with plain writes.
void PlainWritesOfTheSameFiles(benchmark::State& state) {
  const Installation& installation = Install();
  const pictaro::TNMJob job = PictureJob();
  job.Submit();
  std::string stateBytes;
  std::string jobBytes;
  const std::string stateFile = installation.Nm / ("Data/State/" + job.JobId + ".nmc");
  const std::string jobFile = installation.Nm / ("Data/Jobs/" + job.JobId + ".nmj");
  if (!pictaro::platform::ReadWholeFile(stateFile, stateBytes) ||
      !pictaro::platform::ReadWholeFile(jobFile, jobBytes)) {
    state.SkipWithError("the job's files were not written");
    return;
  }
  pictaro::DeleteJob(job.JobId);
  for (auto _ : state) {
    WriteFile(stateFile, stateBytes);
    WriteFile(jobFile, jobBytes);
    state.PauseTiming();
    pictaro::DeleteJob(job.JobId);
    state.ResumeTiming();
  }
}
BENCHMARK(PlainWritesOfTheSameFiles)->Unit(benchmark::kMicrosecond);

// The jobs of one delivered page: a gallery page adds about four.
constexpr int BatchSize = 4;

void SubmitBatch() {
  const pictaro::TJobIds ids(BatchSize);
  for (int i = 0; i < BatchSize; ++i) {
    pictaro::TNMJob job("Gallery", ids, i);
    job.Url = "http://photos.example/albums/2026/summer/IMG_" + job.JobId + ".jpg";
    job.LocalFile = "IMG_" + job.JobId + ".jpg";
    job.LocalFolder = "/home/user/Pictures/Gallery/";
    job.Submit();
  }
  pictaro::MakeJobsDurable();
}

void ClearJobs() {
  for (const char* folder : {"Data/Jobs", "Data/State"}) {
    std::filesystem::remove_all(Install().Nm / folder);
    std::filesystem::create_directories(Install().Nm / folder);
  }
}

void BatchOfAPage(benchmark::State& state) {
  Install();
  for (auto _ : state) {
    SubmitBatch();
    state.PauseTiming();
    ClearJobs();
    state.ResumeTiming();
  }
}
BENCHMARK(BatchOfAPage)->Unit(benchmark::kMicrosecond);

void Submit300Jobs(benchmark::State& state) {
  Install();
  for (auto _ : state) {
    for (int i = 0; i < 300 / BatchSize; ++i) SubmitBatch();
    state.PauseTiming();
    ClearJobs();
    state.ResumeTiming();
  }
}
BENCHMARK(Submit300Jobs)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pictaro::bench::TimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double submit = reporter.RealSeconds("SubmitPictureJob");
  const double plain = reporter.RealSeconds("PlainWritesOfTheSameFiles");
  const double batch = reporter.RealSeconds("BatchOfAPage") / BatchSize;
  if (submit > 0 && plain > 0) {
    std::printf("Submit of a picture job / plain writes of its two files: %.1fx (goal <= 10x)\n",
                submit / plain);
    std::printf(
        "A job of a page's batch of %d (identifiers, Submit, its share of the two syncs): "
        "%.0f us = %.1fx plain writes\n",
        BatchSize, batch * 1e6, batch / plain);
  }
  const double jobs300 = reporter.RealSeconds("Submit300Jobs") * 1e3;
  if (jobs300 > 0) std::printf("300 jobs created and submitted in batches: %.0f ms\n", jobs300);
  benchmark::Shutdown();
  return 0;
}
