// Submitting jobs: a picture job's Submit (the state file, a new location
// identifier and seven rewrites of the job file, each atomic) against writing
// the same two final files once with plain writes; and 300 Submits in a row,
// as a crawl of a big gallery does. A job takes two identifiers, and each
// advance of the counter is synced to disk: its cost is measured against the
// same registry write without the sync, as every advance was written before.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The counter's write as it was before it was synced: the same read, change and
// atomic rewrite of the hive under its lock.
void WriteCounterUnsynced() {
  static std::uint32_t id = 0x20000000;
  pictaro::platform::RegWriteDword(pictaro::platform::Hive::CurrentUser,
                                   "Software\\Zelmor\\Pictaro", "NextID", ++id);
}

// A sync's cost varies from one call to the next with what the disk is doing:
// the synced and unsynced advances and the Submit are measured in turn, round
// after round, and their medians compared.
struct CounterCost {
  double Synced = 0;    // seconds per advance of the counter
  double Unsynced = 0;  // the same write without the sync
  double Submit = 0;    // a picture job's Submit, with its two synced advances
};

CounterCost MeasureCounterInTurn(int rounds) {
  Install();
  using Clock = std::chrono::steady_clock;
  const auto seconds = [](auto&& step) {
    const auto start = Clock::now();
    step();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  std::vector<double> synced, unsynced, submit;
  for (int round = 0; round < rounds; ++round) {
    synced.push_back(seconds([] { benchmark::DoNotOptimize(pictaro::NewJobId()); }));
    unsynced.push_back(seconds(WriteCounterUnsynced));
    const pictaro::TNMJob job = PictureJob();
    submit.push_back(seconds([&] { job.Submit(); }));
    pictaro::DeleteJob(job.JobId);
  }
  const auto median = [](std::vector<double>& values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  return {median(synced), median(unsynced), median(submit)};
}

void Submit300Jobs(benchmark::State& state) {
  Install();
  for (auto _ : state) {
    for (int i = 0; i < 300; ++i) PictureJob().Submit();
    state.PauseTiming();
    for (const char* folder : {"Data/Jobs", "Data/State"}) {
      std::filesystem::remove_all(Install().Nm / folder);
      std::filesystem::create_directories(Install().Nm / folder);
    }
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
  if (submit > 0 && plain > 0) {
    std::printf("Submit of a picture job / plain writes of its two files: %.1fx (goal <= 10x)\n",
                submit / plain);
  }
  // Each Submit advances the counter twice: its JobId and its location identifier.
  const int rounds = 300;
  const CounterCost counter = MeasureCounterInTurn(rounds);
  const double cost = 2 * (counter.Synced - counter.Unsynced);
  std::printf(
      "Durable counter (medians of %d rounds in turn): %.0f us per advance synced, %.0f us "
      "unsynced as before; per Submit +%.0f us: %.0f us now against %.0f us before (%.1fx)\n",
      rounds, counter.Synced * 1e6, counter.Unsynced * 1e6, cost * 1e6, counter.Submit * 1e6,
      (counter.Submit - cost) * 1e6, counter.Submit / (counter.Submit - cost));
  const double jobs300 = reporter.RealSeconds("Submit300Jobs") * 1e3;
  if (jobs300 > 0) std::printf("300 jobs created and submitted: %.0f ms\n", jobs300);
  benchmark::Shutdown();
  return 0;
}
