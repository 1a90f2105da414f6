// The browser control on a thumbnail page of 300 photos of 12 megapixels:
// time from Navigate to the first screen painted with every picture on it,
// and the peak memory of the process, beside a plain text browser given the
// same page (which decodes every picture whole, on the main thread). Each run
// is a process of its own; the control's figures are the best of three
// rounds. The pictures are made once into a folder under the build tree.
// Then the start-up of the control itself beside that of a plain text browser.
#include <sys/resource.h>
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
constexpr int Rounds = 3;

const fs::path CacheDir = fs::path(PICTARO_BENCH_CACHE) / "browser";
const fs::path PicturesDir = CacheDir / "pictures";
const fs::path IndexFile = CacheDir / "PicIdx.htm";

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

// CPU time of the whole process, all threads, in milliseconds.
long long CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& time) {
    return static_cast<long long>(time.tv_sec) * 1000 + time.tv_usec / 1000;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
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

void WaitForPaint(const PaintCounter& counter) {
  while (counter.Paints == 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// One contender in this process: prints "figures MS KB DECODES".
int RunContender(const std::string& contender, int width, int height) {
  int argc = 1;
  char name[] = "bench_browser";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget host;
  host.resize(width, height);
  PaintCounter counter;
  QElapsedTimer clock;
  int decodes = 0;
  if (contender == "control") {
    auto* browser =
        dynamic_cast<pictaro::gui::TTextWebBrowser*>(pictaro::gui::CreateWebBrowser(&host));
    browser->View()->viewport()->installEventFilter(&counter);
    host.show();
    clock.start();
    browser->Navigate(IndexFile.string());
    WaitForPaint(counter);
    auto& loader = browser->View()->Loader();
    while (!loader.Settled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    browser->View()->viewport()->repaint();
    decodes = loader.DecodeRequests();
  } else {
    auto* plain = new QTextBrowser(&host);
    plain->resize(width, height);
    plain->viewport()->installEventFilter(&counter);
    host.show();
    clock.start();
    plain->setSource(QUrl::fromLocalFile(QString::fromStdString(IndexFile.string())));
    WaitForPaint(counter);
    plain->viewport()->repaint();
  }
  std::printf("figures %lld %lld %ld %d\n", static_cast<long long>(clock.elapsed()), CpuMs(),
              PeakRssKb(), decodes);
  return 0;
}

struct Figures {
  double Seconds = 1e9;
  double CpuSeconds = 1e9;
  double PeakMb = 1e9;
  int Decodes = 0;
  bool Ran = false;
};

Figures RunChild(const std::string& contender, int width, int height) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--run"), QString::fromStdString(contender), QString::number(width),
               QString::number(height)});
  child.waitForFinished(-1);
  Figures figures;
  long long ms = 0;
  long long cpuMs = 0;
  long kb = 0;
  const QByteArray output = child.readAllStandardOutput();
  if (std::sscanf(output.constData(), "figures %lld %lld %ld %d", &ms, &cpuMs, &kb,
                  &figures.Decodes) == 4) {
    figures.Seconds = static_cast<double>(ms) / 1000;
    figures.CpuSeconds = static_cast<double>(cpuMs) / 1000;
    figures.PeakMb = static_cast<double>(kb) / 1024;
    figures.Ran = true;
  } else {
    std::printf("%s failed: %s\n", contender.c_str(), child.readAllStandardError().constData());
  }
  return figures;
}

// The control in a pane, best of the rounds.
Figures Control(int width, int height) {
  Figures best;
  for (int round = 0; round < Rounds; ++round) {
    const Figures run = RunChild("control", width, height);
    best = {std::min(best.Seconds, run.Seconds), std::min(best.CpuSeconds, run.CpuSeconds),
            std::min(best.PeakMb, run.PeakMb), run.Decodes, best.Ran || run.Ran};
  }
  std::printf(
      "pane %d x %d: control first screen %.2f s (%.2f s of CPU), peak RSS %.0f MB, %d pictures "
      "decoded\n",
      width, height, best.Seconds, best.CpuSeconds, best.PeakMb, best.Decodes);
  std::printf("  goals: first screen under 2 s %s, peak RSS under 150 MB %s\n",
              best.Seconds < 2 ? "met" : "MISSED", best.PeakMb < 150 ? "met" : "MISSED");
  return best;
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
  const Figures plain = RunChild("plain", width, height);
  if (!plain.Ran) return;
  std::printf(
      "pane %d x %d: plain text browser first screen %.2f s (%.2f s of CPU), peak RSS %.0f MB: "
      "the control is %.1fx faster (%.1fx less CPU) and needs %.1fx less memory\n",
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
    WaitForPaint(counter);
    times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--run")
    return RunContender(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  MakePictures();
  std::printf("%d pictures of %d x %d (JPEG), thumbnails of %d, best of %d rounds\n", PictureCount,
              PictureWidth, PictureHeight, ThumbSize, Rounds);
  // The index pane as the main window has it (thumbnail size + 28 wide), then
  // a wide pane with many more thumbnails on its first screen.
  const Figures narrow = Control(ThumbSize + 28, 720);
  Control(400, 600);
  ComparePlain(narrow, ThumbSize + 28, 720);
  const double control = StartupMs(true);
  const double plain = StartupMs(false);
  std::printf(
      "start-up to a blank page shown: control %.2f ms, plain text browser %.2f ms (%.2fx)\n",
      control, plain, control / plain);
  return 0;
}
