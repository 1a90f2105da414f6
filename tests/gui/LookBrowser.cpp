// Shows the browser control as the main window uses it, for a person to look
// at: an index pane with the thumbnail page of some generated photos beside a
// picture pane, then a wide index pane, a picture larger than its pane, and an
// animated picture. Saves a screenshot of each into the folder given; run
// again into the same folder, the thumbnails come from the cache the first
// run left there.
//   xvfb-run -s '-screen 0 1280x800x24' look_browser OUT
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "gallery/Indexer.h"
#include "platform/gui/TextWebBrowser.h"
#include "platform/gui/WebBrowser.h"
#include "tests/gui/GuiTest.h"

namespace {

using pictaro::gui::CreateWebBrowser;
using pictaro::gui::TTextWebBrowser;
using pictaro::gui::TWebBrowser;

// A small landscape of its own colours; some upright, some wide.
QImage Photo(int seed, int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, height);
  sky.setColorAt(0, QColor::fromHsv((190 + seed * 37) % 360, 140, 235));
  sky.setColorAt(1, QColor::fromHsv((20 + seed * 53) % 360, 70, 250));
  painter.fillRect(picture.rect(), sky);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 235, 170));
  painter.drawEllipse(QPointF(width * (0.2 + 0.12 * (seed % 6)), height * 0.25), width / 12.0,
                      width / 12.0);
  for (int row = 0; row < 3; ++row) {
    QPainterPath hills;
    hills.moveTo(0, height);
    for (int x = 0; x <= width; x += width / 16)
      hills.lineTo(x, height * (0.55 + row * 0.13) +
                          height * 0.07 * std::sin((x + seed * 91 + row * 57) / (width / 7.0)));
    hills.lineTo(width, height);
    painter.setBrush(QColor::fromHsv((80 + seed * 23 + row * 25) % 360, 160, 170 - row * 45));
    painter.drawPath(hills);
  }
  return picture;
}

// Waits until the pane shows every picture on its screen: each paint asks for
// the pictures it meets, so paint until a paint asks for nothing new.
void Settle(TWebBrowser* browser) {
  auto* view = dynamic_cast<TTextWebBrowser&>(*browser).View();
  if (!QTest::qWaitForWindowExposed(view->window())) return;
  int requests = -1;
  while (requests != view->Loader().DecodeRequests()) {
    requests = view->Loader().DecodeRequests();
    view->viewport()->grab();
    pictaro::test::ProcessUntil([view] { return view->Loader().Settled(); });
  }
}

void Save(QWidget& widget, const std::string& path) {
  widget.grab().save(QString::fromStdString(path));
  std::printf("%s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: look_browser OUT\n");
    return 2;
  }
  const std::string out = argv[1];
  // Thumbnails are kept beside the screenshots, not in the user's cache.
  setenv("XDG_CACHE_HOME", (out + "/cache").c_str(), 1);
  QApplication app(argc, argv);
  const std::string pictures = out + "/My pictures/";
  // Made by the first run only: a second run into the same folder shows the
  // thumbnails the first one kept.
  if (!std::filesystem::exists(pictures)) {
    std::filesystem::create_directories(pictures);
    for (int i = 0; i < 24; ++i) {
      const bool upright = i % 5 == 2;
      Photo(i, upright ? 600 : 800, upright ? 800 : 600)
          .save(QString::fromStdString(pictures + "photo " + std::to_string(i + 1) + ".jpg"),
                "JPEG", 90);
    }
    std::filesystem::copy_file(pictures + "photo 1.jpg", pictures + "broken.jpg");
    std::filesystem::resize_file(pictures + "broken.jpg", 40);
    pictaro::test::WriteBlinkingGif(pictures + "blink.gif", 40, 30);
    Photo(99, 1600, 1200).save(QString::fromStdString(out + "/large.png"));
  }

  pictaro::TIndexPageOptions options;
  options.IndexFile = out + "/PicIdx.htm";
  options.ImgExt = "GIF,JPG,JPEG,PNG,BMP";
  pictaro::MakeIndexPage(pictures, 64, options);

  // The main window's two panes: index 92 wide, the picture beside it.
  QWidget window;
  window.resize(900, 560);
  auto* layout = new QHBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* indexPanel = new QWidget;
  indexPanel->setFixedWidth(64 + 28);
  auto* picturePanel = new QWidget;
  layout->addWidget(indexPanel);
  layout->addWidget(picturePanel);
  TWebBrowser* index = CreateWebBrowser(indexPanel);
  TWebBrowser* picture = CreateWebBrowser(picturePanel);
  index->OnBeforeNavigate = [&](const std::string& url, bool& cancel) {
    if (url.find("PicIdx.htm") != std::string::npos) return;
    cancel = true;
    picture->Navigate(url);
  };
  window.show();
  index->Navigate(options.IndexFile);
  picture->Navigate(pictures + "photo 3.jpg");
  Settle(index);
  Settle(picture);
  Save(window, out + "/panes.png");

  QWidget wide;
  wide.resize(640, 420);
  TWebBrowser* wideIndex = CreateWebBrowser(&wide);
  wide.show();
  wideIndex->Navigate(options.IndexFile);
  Settle(wideIndex);
  Save(wide, out + "/index-wide.png");

  picture->Navigate(out + "/large.png");
  Settle(picture);
  Save(window, out + "/large-picture.png");

  picture->Navigate(pictures + "blink.gif");
  Settle(picture);
  Save(*picture, out + "/gif-1.png");
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 75) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Save(*picture, out + "/gif-2.png");

  picture->Navigate(pictures + "broken.jpg");
  Settle(picture);
  Save(*picture, out + "/broken.png");
  return 0;
}
