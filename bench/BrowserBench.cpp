// The browser control on a thumbnail page of 300 photos of 12 megapixels:
// time from Navigate to the first screen painted with every picture on it,
// and the peak memory of the process. Each run is a process of its own; each
// figure is the best of a few rounds. Two ways: cold, with no thumbnail kept
// (every picture on the screen is decoded), and warm, with the thumbnails the
// cold run left in the thumbnail cache (a project opened again). The cache is
// a folder of the benchmark's own ($XDG_CACHE_HOME is pointed there), never
// the user's.
//
// Beside them, in the same rounds, an earlier build of this benchmark (the
// control as it was), given with --before PATH: its control shows the same
// page. An earlier build reads its page from the folder it was built with;
// when that differs from this one's, give it with --before-cache DIR (its
// PICTARO_BENCH_CACHE) and the earlier build runs in a mount namespace of its
// own (unshare) in which that folder shows this run's page.
//   bench_browser [--before PATH [--before-cache DIR]] [--rounds N] [--no-plain]
// Then a plain text browser given the same page (which decodes every picture
// whole, on the main thread; skipped with --no-plain or without the memory),
// and the start-up of the control itself beside that of a plain text browser.
// The pictures are made once into PICTARO_BENCH_CACHE (a folder under the
// build tree; the variable of that name overrides it).
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextBrowser>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gallery/Indexer.h"
#include "platform/gui/TextWebBrowser.h"
#include "platform/gui/WebBrowser.h"

namespace {

namespace fs = std::filesystem;

constexpr int PictureCount = 300;
constexpr int DistinctPictures = 6;
constexpr int PictureWidth = 4000;
constexpr int PictureHeight = 3000;
constexpr int ThumbSize = 64;
constexpr int DefaultRounds = 3;

fs::path BenchCache() {
  const char* folder = std::getenv("PICTARO_BENCH_CACHE");
  return folder && folder[0] == '/' ? fs::path(folder) : fs::path(PICTARO_BENCH_CACHE);
}

const fs::path CacheDir = BenchCache() / "browser";
const fs::path PicturesDir = CacheDir / "pictures";
const fs::path IndexFile = CacheDir / "PicIdx.htm";
// The benchmark's own $XDG_CACHE_HOME, where the control keeps its thumbnails.
const fs::path XdgCacheDir = CacheDir / "xdg-cache";

// A landscape: sky, sun, two rows of hills, and grain like a camera's, so that
// the file is as large and as slow to decode as a real photo.
QImage Landscape(int seed) {
  QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, PictureHeight);
  sky.setColorAt(0, QColor::fromHsv((200 + seed * 25) % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv((30 + seed * 40) % 360, 60, 250));
  painter.fillRect(picture.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(QColor(255, 240, 190));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(800 + seed * 450, 700), 260, 260);
  for (int row = 0; row < 2; ++row) {
    QPainterPath hills;
    hills.moveTo(0, PictureHeight);
    for (int x = 0; x <= PictureWidth; x += 250)
      hills.lineTo(x, 1700 + row * 500 + 260 * std::sin((x + seed * 700 + row * 300) / 520.0));
    hills.lineTo(PictureWidth, PictureHeight);
    painter.setBrush(QColor::fromHsv((90 + seed * 17 + row * 30) % 360, 150, 150 - row * 50));
    painter.drawPath(hills);
  }
  painter.end();
  QRandomGenerator random(static_cast<quint32>(seed));
  for (int y = 0; y < PictureHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < PictureWidth; ++x) {
      const int grain = static_cast<int>(random.bounded(25)) - 12;
      const QRgb pixel = line[x];
      line[x] =
          qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
               std::clamp(qBlue(pixel) + grain, 0, 255));
    }
  }
  return picture;
}

// The 300 pictures (links to six distinct ones) and their thumbnail page.
void MakePictures() {
  const fs::path done = CacheDir / "pictures.done";
  if (!fs::exists(done)) {
    std::printf("making %d pictures of %d x %d into %s (once)\n", PictureCount, PictureWidth,
                PictureHeight, PicturesDir.c_str());
    std::fflush(stdout);
    fs::remove_all(PicturesDir);
    fs::create_directories(PicturesDir);
    std::vector<fs::path> distinct;
    for (int i = 0; i < DistinctPictures; ++i) {
      distinct.push_back(CacheDir / ("photo" + std::to_string(i) + ".jpg"));
      Landscape(i).save(QString::fromStdString(distinct.back().string()), "JPEG", 90);
    }
    for (int i = 0; i < PictureCount; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "IMG_%04d.jpg", i + 1);
      std::error_code error;
      fs::create_hard_link(distinct[i % DistinctPictures], PicturesDir / name, error);
      if (error) fs::copy_file(distinct[i % DistinctPictures], PicturesDir / name);
    }
    std::ofstream(done) << "done\n";
  }
  pictaro::TIndexPageOptions options;
  options.IndexFile = IndexFile.string();
  options.ImgExt = "JPG";
  pictaro::MakeIndexPage(PicturesDir.string() + "/", ThumbSize, options);
}

long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// CPU time of the whole process so far, all threads, in milliseconds.
double CpuMs() {
  timespec time{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) * 1000 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop until done() holds, sleeping while there is nothing to
// do (as the program's event loop does), so the waiting takes no processor
// time from the decoding.
template <typename Done>
void WaitFor(Done done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// One contender in this process: prints "figures MS CPU_MS KB DECODES FILES
// THUMBNAILS WINDOW_CPU_MS" (the process's CPU time, decodes asked for,
// picture files read, thumbnails reused, and the CPU time all threads spent
// from Navigate to the first screen, which on a machine shared with other
// work tells more than the time).
int RunContender(const std::string& contender, int width, int height) {
  int argc = 1;
  char name[] = "bench_browser";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget host;
  host.resize(width, height);
  PaintCounter counter;
  QElapsedTimer clock;
  double cpuAtStart = 0;
  int decodes = 0;
  int files = 0;
  int thumbnails = 0;
  if (contender == "control") {
    auto* browser =
        dynamic_cast<pictaro::gui::TTextWebBrowser*>(pictaro::gui::CreateWebBrowser(&host));
    browser->View()->viewport()->installEventFilter(&counter);
    host.show();
    clock.start();
    cpuAtStart = CpuMs();
    browser->Navigate(IndexFile.string());
    WaitFor([&] { return counter.Paints > 0; });
    auto& loader = browser->View()->Loader();
    WaitFor([&] { return loader.Settled(); });
    browser->View()->viewport()->repaint();
    decodes = loader.DecodeRequests();
    files = loader.FilesDecoded();
    thumbnails = loader.ThumbnailsReused();
  } else {
    auto* plain = new QTextBrowser(&host);
    plain->resize(width, height);
    plain->viewport()->installEventFilter(&counter);
    host.show();
    clock.start();
    cpuAtStart = CpuMs();
    plain->setSource(QUrl::fromLocalFile(QString::fromStdString(IndexFile.string())));
    WaitFor([&] { return counter.Paints > 0; });
    plain->viewport()->repaint();
  }
  const double cpuAtEnd = CpuMs();
  std::printf("figures %lld %lld %ld %d %d %d %lld\n", static_cast<long long>(clock.elapsed()),
              std::llround(cpuAtEnd), PeakRssKb(), decodes, files, thumbnails,
              std::llround(cpuAtEnd - cpuAtStart));
  return 0;
}

struct Figures {
  double Seconds = 1e9;
  double CpuSeconds = 1e9;
  double WindowCpuSeconds = -1;  // -1: a build that does not tell
  double PeakMb = 1e9;
  int Decodes = 0;
  int Files = -1;  // -1: a build that does not tell
  int Thumbnails = -1;
  bool Ran = false;

  // The best of two rounds.
  void Keep(const Figures& run) {
    if (!run.Ran) return;
    Seconds = std::min(Seconds, run.Seconds);
    CpuSeconds = std::min(CpuSeconds, run.CpuSeconds);
    WindowCpuSeconds = WindowCpuSeconds < 0 ? run.WindowCpuSeconds
                                            : std::min(WindowCpuSeconds, run.WindowCpuSeconds);
    PeakMb = std::min(PeakMb, run.PeakMb);
    Decodes = run.Decodes;
    Files = run.Files;
    Thumbnails = run.Thumbnails;
    Ran = true;
  }
};

// A command that runs one contender in a process of its own.
struct Command {
  QString Program;
  QStringList Arguments;
};

Command ThisBuild(const std::string& contender, int width, int height) {
  return {QCoreApplication::applicationFilePath(),
          {QStringLiteral("--run"), QString::fromStdString(contender), QString::number(width),
           QString::number(height)}};
}

Figures RunChild(const Command& command) {
  QProcess child;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), QString::fromStdString(XdgCacheDir));
  child.setProcessEnvironment(environment);
  child.start(command.Program, command.Arguments);
  child.waitForFinished(-1);
  Figures figures;
  long long ms = 0;
  long long cpuMs = 0;
  long kb = 0;
  long long windowCpuMs = -1000;
  const QByteArray output = child.readAllStandardOutput();
  const int fields =
      std::sscanf(output.constData(), "figures %lld %lld %ld %d %d %d %lld", &ms, &cpuMs, &kb,
                  &figures.Decodes, &figures.Files, &figures.Thumbnails, &windowCpuMs);
  if (fields >= 4) {
    figures.Seconds = static_cast<double>(ms) / 1000;
    figures.CpuSeconds = static_cast<double>(cpuMs) / 1000;
    figures.WindowCpuSeconds = static_cast<double>(windowCpuMs) / 1000;
    figures.PeakMb = static_cast<double>(kb) / 1024;
    figures.Ran = true;
  } else {
    std::printf("%s failed: %s%s\n", command.Program.toLocal8Bit().constData(), output.constData(),
                child.readAllStandardError().constData());
  }
  return figures;
}

// The earlier build, when one was given: run as it is when it reads this
// run's page, else in a mount namespace where its page folder shows a copy of
// this run's page (the folder nearest to it that exists is covered for that
// process only).
struct Before {
  std::string Program;
  std::string Cache;  // the earlier build's PICTARO_BENCH_CACHE; empty: the same as ours
  fs::path Stage;     // what covers Covered in the namespace
  fs::path Covered;
};

std::optional<Before> PrepareBefore(const std::string& program, const std::string& cache) {
  Before before{program, cache, {}, {}};
  if (cache.empty() || fs::path(cache) / "browser" == CacheDir) return before;
  const fs::path folder = fs::path(cache) / "browser";
  fs::path covered = folder;
  while (!fs::exists(covered)) covered = covered.parent_path();
  if (covered == covered.root_path()) {
    std::printf("before: %s cannot be covered\n", folder.c_str());
    return std::nullopt;
  }
  before.Stage = CacheDir / "before-stage";
  before.Covered = covered;
  const fs::path page = before.Stage / folder.lexically_relative(covered) / "PicIdx.htm";
  fs::remove_all(before.Stage);
  fs::create_directories(page.parent_path());
  fs::copy_file(IndexFile, page);
  return before;
}

Command BeforeBuild(const Before& before, int width, int height) {
  const QString program = QString::fromStdString(before.Program);
  const QStringList run = {QStringLiteral("--run"), QStringLiteral("control"),
                           QString::number(width), QString::number(height)};
  if (before.Stage.empty()) return {program, run};
  return {QStringLiteral("unshare"),
          QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                      QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                      QStringLiteral("mount --bind \"$1\" \"$2\" && shift 2 && exec \"$@\""),
                      QStringLiteral("before"), QString::fromStdString(before.Stage),
                      QString::fromStdString(before.Covered), program} +
              run};
}

void ClearThumbnails() { fs::remove_all(XdgCacheDir / "thumbnails"); }

void PrintFigures(const char* what, const Figures& figures) {
  std::printf("  %-30s first screen %.3f s", what, figures.Seconds);
  if (figures.WindowCpuSeconds >= 0)
    std::printf(" (%.3f s of CPU in it)", figures.WindowCpuSeconds);
  std::printf(", process %.2f s of CPU, peak RSS %.0f MB, %d decodes", figures.CpuSeconds,
              figures.PeakMb, figures.Decodes);
  if (figures.Files >= 0)
    std::printf(" (%d picture files read, %d thumbnails from the cache)", figures.Files,
                figures.Thumbnails);
  std::printf("\n");
}

// The control in a pane, cold and warm, beside the earlier build; best of the
// rounds, which alternate the three.
Figures Control(const char* what, int width, int height, const std::optional<Before>& before,
                int rounds, bool goals) {
  Figures cold;
  Figures warm;
  Figures earlier;
  for (int round = 0; round < rounds; ++round) {
    if (before) earlier.Keep(RunChild(BeforeBuild(*before, width, height)));
    ClearThumbnails();
    cold.Keep(RunChild(ThisBuild("control", width, height)));
    warm.Keep(RunChild(ThisBuild("control", width, height)));
  }
  std::printf("pane %d x %d (%s):\n", width, height, what);
  PrintFigures("cold (no thumbnails kept):", cold);
  PrintFigures("warm (thumbnails kept):", warm);
  if (earlier.Ran) {
    PrintFigures("before (the earlier build):", earlier);
    std::printf(
        "  against before: first screen cold %.2fx, warm %.2fx as fast; peak RSS cold %.2fx, "
        "warm %.2fx of before\n",
        earlier.Seconds / cold.Seconds, earlier.Seconds / warm.Seconds,
        cold.PeakMb / earlier.PeakMb, warm.PeakMb / earlier.PeakMb);
    if (earlier.WindowCpuSeconds > 0)
      std::printf("  CPU in the first screen: cold %.2fx, warm %.2fx of before\n",
                  cold.WindowCpuSeconds / earlier.WindowCpuSeconds,
                  warm.WindowCpuSeconds / earlier.WindowCpuSeconds);
  }
  if (goals)
    std::printf(
        "  goals: first screen cold <= 0.3 s %s, warm under 50 ms %s, peak RSS <= 64 MB %s\n",
        cold.Seconds <= 0.3 ? "met" : "MISSED", warm.Seconds < 0.05 ? "met" : "MISSED",
        std::max(cold.PeakMb, warm.PeakMb) <= 64 ? "met" : "MISSED");
  return cold;
}

long AvailableMb() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line))
    if (line.rfind("MemAvailable:", 0) == 0) return std::stol(line.substr(13)) / 1024;
  return 0;
}

// The plain text browser lays the page out by decoding every picture of it
// whole, whatever the pane shows: about 14 GB and two minutes for this page,
// so it runs once, and only when the memory is there.
void ComparePlain(const Figures& control, int width, int height) {
  constexpr long NeededMb = 16 * 1024;
  if (AvailableMb() < NeededMb) {
    std::printf("plain text browser not run: it needs about %ld MB free, %ld MB are\n", NeededMb,
                AvailableMb());
    return;
  }
  const Figures plain = RunChild(ThisBuild("plain", width, height));
  if (!plain.Ran) return;
  std::printf(
      "pane %d x %d: plain text browser first screen %.2f s (%.2f s of CPU), peak RSS %.0f MB: "
      "the control (cold) is %.1fx faster (%.1fx less CPU) and needs %.1fx less memory\n",
      width, height, plain.Seconds, plain.CpuSeconds, plain.PeakMb, plain.Seconds / control.Seconds,
      plain.CpuSeconds / control.CpuSeconds, plain.PeakMb / control.PeakMb);
}

// Milliseconds from making a control inside a shown window to its blank page
// painted, median of runs.
double StartupMs(bool control) {
  std::vector<double> times;
  for (int run = 0; run < 21; ++run) {
    QWidget host;
    host.resize(400, 300);
    host.show();
    QCoreApplication::processEvents();
    PaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    if (control) {
      pictaro::gui::TWebBrowser* browser = pictaro::gui::CreateWebBrowser(&host);
      dynamic_cast<pictaro::gui::TTextWebBrowser&>(*browser).View()->viewport()->installEventFilter(
          &counter);
      browser->Navigate("about:blank");
    } else {
      auto* plain = new QTextBrowser(&host);
      plain->viewport()->installEventFilter(&counter);
      plain->resize(host.size());
      plain->show();
      plain->setHtml(QString());
    }
    WaitFor([&] { return counter.Paints > 0; });
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--run")
    return RunContender(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  std::string beforeProgram;
  std::string beforeCache;
  bool plain = true;
  int rounds = DefaultRounds;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--before" && i + 1 < argc) {
      beforeProgram = argv[++i];
    } else if (option == "--before-cache" && i + 1 < argc) {
      beforeCache = argv[++i];
    } else if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--no-plain") {
      plain = false;
    } else {
      std::fprintf(stderr,
                   "usage: bench_browser [--before PATH [--before-cache DIR]] [--rounds N] "
                   "[--no-plain]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  MakePictures();
  const std::optional<Before> before =
      beforeProgram.empty() ? std::nullopt : PrepareBefore(beforeProgram, beforeCache);
  std::printf("%d pictures of %d x %d (JPEG), thumbnails of %d, best of %d rounds\n", PictureCount,
              PictureWidth, PictureHeight, ThumbSize, rounds);
  // The index pane as the main window has it (thumbnail size + 28 wide), then
  // a wide pane with many more thumbnails on its first screen.
  const Figures narrow = Control("the index pane as the main window has it", ThumbSize + 28, 720,
                                 before, rounds, true);
  Control("a wide pane", 400, 600, before, rounds, false);
  if (plain) ComparePlain(narrow, ThumbSize + 28, 720);
  const double control = StartupMs(true);
  const double plainMs = StartupMs(false);
  std::printf(
      "start-up to a blank page shown: control %.2f ms, plain text browser %.2f ms (%.2fx)\n",
      control, plainMs, control / plainMs);
  return 0;
}
