// The picture step: the main window shows a project of 12-megapixel photos;
// each Right key in the picture pane shows the next one. The time from the key
// to the next picture decoded and painted, in the picture pane and full
// screen, against a plain decode of the same file with Qt's picture reader
// (what any viewer pays to show the picture whole), measured in the same run.
// The photos are made once into a folder under the build tree.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench/BenchInstallation.h"
#include "platform/gui/Application.h"
#include "platform/gui/TextWebBrowser.h"
#include "platform/gui/WebBrowser.h"
#include "shell/Main.h"
#include "shell/ZoomFrm.h"
#include "tests/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int Photos = 6;
constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Steps = 12;
const fs::path CacheDir = fs::path(PICTARO_BENCH_CACHE) / "step";

// A sky, a sun and grain like a camera's, so that a file is as large and as
// slow to decode as a real photo.
void MakePhoto(int seed, const fs::path& file) {
  QImage photo(Width, Height, QImage::Format_RGB32);
  QPainter painter(&photo);
  QLinearGradient sky(0, 0, 0, Height);
  sky.setColorAt(0, QColor::fromHsv((200 + seed * 25) % 360, 120, 230));
  sky.setColorAt(1, QColor::fromHsv((30 + seed * 40) % 360, 90, 120));
  painter.fillRect(photo.rect(), sky);
  painter.setBrush(QColor(255, 240, 190));
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(800 + seed * 450, 900), 300, 300);
  painter.end();
  QRandomGenerator random(static_cast<quint32>(seed));
  for (int y = 0; y < Height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
    for (int x = 0; x < Width; ++x) {
      const int grain = static_cast<int>(random.bounded(25)) - 12;
      const QRgb pixel = line[x];
      line[x] =
          qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
               std::clamp(qBlue(pixel) + grain, 0, 255));
    }
  }
  photo.save(QString::fromStdString(file.string()), "JPEG", 90);
}

void MakePhotos(const fs::path& folder) {
  fs::create_directories(CacheDir);
  for (int i = 0; i < Photos; ++i) {
    const fs::path cached = CacheDir / ("photo" + std::to_string(i) + ".jpg");
    if (!fs::exists(cached)) {
      std::printf("making %s (once)\n", cached.c_str());
      std::fflush(stdout);
      MakePhoto(i, cached);
    }
    fs::copy_file(cached, folder / ("IMG_000" + std::to_string(i + 1) + ".jpg"));
  }
}

double Ms(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

// The time from a key to the browser's picture decoded and painted. With
// dwell, the user looked at the picture before long enough for its neighbours
// to be decoded ahead; without, the key follows as soon as a picture shows.
double StepMs(QWidget* keys, pictaro::gui::TTextWebBrowser& browser, bool dwell) {
  auto& loader = browser.View()->Loader();
  while (dwell && !loader.PrefetchIdle())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
  QElapsedTimer clock;
  clock.start();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(keys, &press);
  // The pane asks for its picture when it paints; then the picture arrives,
  // unless it was there already.
  browser.View()->viewport()->repaint();
  while (!loader.Settled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
  browser.View()->viewport()->repaint();
  return Ms(clock);
}

struct Figures {
  double Best = 1e12, Total = 0;
  int Count = 0;
  void Add(double ms) {
    Best = std::min(Best, ms);
    Total += ms;
    ++Count;
  }
  double Mean() const { return Count ? Total / Count : 0; }
};

}  // namespace

int main(int argc, char** argv) {
  const pictaro::bench::TBenchInstallation installation;
  const pictaro::test::TempDir& program = installation.Program;
  const fs::path folder = program / "Projects/Photos";
  fs::create_directories(folder);

  pictaro::gui::TApplication app(argc, argv);
  MakePhotos(folder);
  pictaro::TMainForm form(pictaro::TProgramPlace{program.Path(), "pictaro"});
  auto* zoom = new pictaro::TZoomForm(form);
  form.SetForms({nullptr, zoom, nullptr, nullptr});
  form.Timer1->stop();
  form.resize(1280, 800);
  form.show();
  form.ListView1->setCurrentRow(0);
  QCoreApplication::processEvents();

  // The picture pane: each picture at its own size, scroll bars around it.
  auto& pane = dynamic_cast<pictaro::gui::TTextWebBrowser&>(*form.PictureBrowser());
  Figures paneSteps[2];  // dwelling, at once
  for (const bool dwell : {true, false}) {
    for (int i = 0; i < Steps; ++i) {
      if (i % (Photos - 1) == 0) form.State().StepPicture(pictaro::TPictureStep::psFirst);
      paneSteps[dwell ? 0 : 1].Add(StepMs(pane.focusProxy(), pane, dwell));
    }
  }

  // Full screen, 1920 x 1080: each picture fitted to the screen.
  Figures fullSteps[2];
  QTimer::singleShot(0, [&] {
    auto& viewer = dynamic_cast<pictaro::gui::TTextWebBrowser&>(*zoom->Browser());
    zoom->resize(1920, 1080);
    QCoreApplication::processEvents();
    for (const bool dwell : {true, false}) {
      for (int i = 0; i < Steps; ++i) {
        if (i % (Photos - 1) == 0) form.State().StepPicture(pictaro::TPictureStep::psFirst, true);
        fullSteps[dwell ? 0 : 1].Add(StepMs(viewer.focusProxy(), viewer, dwell));
      }
    }
    zoom->reject();
  });
  zoom->resize(1920, 1080);
  zoom->exec();

  // The peer: Qt's picture reader decoding the file whole.
  Figures decode;
  for (int i = 0; i < Steps; ++i) {
    QElapsedTimer clock;
    clock.start();
    QImageReader reader(QString::fromStdString(
        (folder / ("IMG_000" + std::to_string(i % Photos + 1) + ".jpg")).string()));
    const QImage whole = reader.read();
    decode.Add(Ms(clock) + (whole.isNull() ? 1e9 : 0));
  }

  std::printf("picture step, %d photos of %d x %d (12 MP), key to picture painted\n", Photos, Width,
              Height);
  const auto print = [](const char* what, const Figures& figures, double peer) {
    std::printf("  %-40s %7.1f ms least, %7.1f ms mean   /decode %.2fx\n", what, figures.Best,
                figures.Mean(), figures.Best / peer);
  };
  print("picture pane, looked at a moment", paneSteps[0], decode.Best);
  print("picture pane, key held", paneSteps[1], decode.Best);
  print("full screen 1920 x 1080, looked at", fullSteps[0], decode.Best);
  print("full screen 1920 x 1080, key held", fullSteps[1], decode.Best);
  std::printf("  %-40s %7.1f ms least (the peer)   goal: a step under 100 ms\n",
              "plain whole decode", decode.Best);
  return 0;
}
