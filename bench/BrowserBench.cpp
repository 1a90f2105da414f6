// The browser control on a thumbnail page of 300 photos of 12 megapixels:
// time from Navigate to the first screen painted with every picture on it,
// and the peak memory of the process, beside a plain text browser given the
// same page (which decodes every picture whole, on the main thread). Each
// contender runs in a process of its own, in turn, best of three rounds; the
// pictures are made once into a folder under the build tree. Then the
// start-up of the control itself beside that of a plain text browser.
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
  std::printf("figures %lld %ld %d\n", static_cast<long long>(clock.elapsed()), PeakRssKb(),
              decodes);
  return 0;
}

struct Figures {
  double Seconds = 1e9;
  double PeakMb = 1e9;
  int Decodes = 0;
};

Figures RunChild(const std::string& contender, int width, int height) {
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--run"), QString::fromStdString(contender), QString::number(width),
               QString::number(height)});
  child.waitForFinished(-1);
  Figures figures;
  long long ms = 0;
  long kb = 0;
  const QByteArray output = child.readAllStandardOutput();
  if (std::sscanf(output.constData(), "figures %lld %ld %d", &ms, &kb, &figures.Decodes) == 3) {
    figures.Seconds = static_cast<double>(ms) / 1000;
    figures.PeakMb = static_cast<double>(kb) / 1024;
  } else {
    std::printf("%s failed: %s\n", contender.c_str(), child.readAllStandardError().constData());
  }
  return figures;
}

void ComparePane(int width, int height) {
  Figures control;
  Figures plain;
  for (int round = 0; round < Rounds; ++round) {
    const Figures c = RunChild("control", width, height);
    const Figures p = RunChild("plain", width, height);
    control = {std::min(control.Seconds, c.Seconds), std::min(control.PeakMb, c.PeakMb), c.Decodes};
    plain = {std::min(plain.Seconds, p.Seconds), std::min(plain.PeakMb, p.PeakMb), 0};
  }
  std::printf(
      "pane %d x %d: control first screen %.2f s, peak RSS %.0f MB (%d pictures decoded); plain "
      "text browser %.2f s, %.0f MB: %.1fx faster, %.1fx less memory\n",
      width, height, control.Seconds, control.PeakMb, control.Decodes, plain.Seconds, plain.PeakMb,
      plain.Seconds / control.Seconds, plain.PeakMb / control.PeakMb);
  std::printf("  goals: first screen under 2 s %s, peak RSS under 150 MB %s\n",
              control.Seconds < 2 ? "met" : "MISSED", control.PeakMb < 150 ? "met" : "MISSED");
}

// Milliseconds to make a control and show a blank page, median of runs.
double StartupMs(bool control) {
  std::vector<double> times;
  for (int run = 0; run < 21; ++run) {
    QWidget host;
    host.resize(400, 300);
    host.show();
    QElapsedTimer clock;
    clock.start();
    if (control) {
      pictaro::gui::TWebBrowser* browser = pictaro::gui::CreateWebBrowser(&host);
      browser->Navigate("about:blank");
      browser->repaint();
    } else {
      auto* plain = new QTextBrowser(&host);
      plain->resize(host.size());
      plain->show();
      plain->setHtml(QString());
      plain->repaint();
    }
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
  ComparePane(ThumbSize + 28, 720);
  ComparePane(400, 600);
  const double control = StartupMs(true);
  const double plain = StartupMs(false);
  std::printf(
      "start-up to a blank page shown: control %.2f ms, plain text browser %.2f ms (%.2fx)\n",
      control, plain, control / plain);
  return 0;
}
