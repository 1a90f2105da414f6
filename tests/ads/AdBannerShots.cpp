// Pictures of the banner to look at: its placeholder without a library, and with
// the ad library stand-in the top of the main window at its first size (552 wide, the
// banner centred right of the button panel) and every house banner at each of
// the twelve sizes.
//   ad_banner_shots OUTPUT_FOLDER [LIBRARY_FOLDER]
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdImage.h"

namespace {

using pictaro::TAdImage;

void Settle(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
}

// Shows the next house banner: a click moves the stand-in on at once.
void Next(TAdImage& image) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), image.mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), image.mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&image, &press);
  QApplication::sendEvent(&image, &release);
  Settle(80);
}

void Configure(TAdImage& image, const std::string& libraryFolder) {
  if (!libraryFolder.empty()) image.SetProgramFolder(libraryFolder);
  image.SetProgramID(51);
  image.SetMinimumAdDisplayTime(600000);  // the shots move on by clicks only
}

// The main window's top panel: a 3-pixel line along its top, the button panel
// at the left and the banner centred in the rest.
void ShootTopPanel(const std::string& folder, const std::string& libraryFolder) {
  QWidget window;
  window.resize(552, 67);
  auto* bevel = new QFrame(&window);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(0, 0, 552, 3);
  auto* buttons = new QWidget(&window);
  buttons->setGeometry(0, 3, 72, 64);
  auto* layout = new QVBoxLayout(buttons);
  layout->setContentsMargins(2, 2, 2, 2);
  for (const char* label : {"New", "Open"}) layout->addWidget(new QPushButton(label, buttons));
  auto* image = new TAdImage(&window);
  Configure(*image, libraryFolder);
  image->SetBounds(0, 5, 468, 60);
  image->move(pictaro::CenterAdLeft(552 - 8, 72, image->width()), 5);
  window.show();
  image->Loaded();
  Settle(300);
  for (int banner = 0; banner < 4; ++banner) {
    const QString name = QString::fromStdString(folder) + QString("/top-panel-%1.png").arg(banner);
    window.grab().save(name);
    std::printf("%s (banner at x=%d)\n", qPrintable(name), image->x());
    Next(*image);
  }
}

// A banner that has not loaded the library: the dashed placeholder.
void ShootPlaceholder(const std::string& folder) {
  QWidget window;
  window.resize(488, 80);
  auto* image = new TAdImage(&window);
  image->SetBounds(10, 10, 468, 60);
  window.show();
  Settle(100);
  const QString name = QString::fromStdString(folder) + "/placeholder.png";
  window.grab().save(name);
  std::printf("%s\n", qPrintable(name));
}

// All twelve sizes of one house banner on one sheet.
void ShootSizes(const std::string& folder, const std::string& libraryFolder) {
  QImage sheets[4];
  for (QImage& sheet : sheets) {
    sheet = QImage(1000, 560, QImage::Format_RGB32);
    sheet.fill(QColor(0xd0, 0xd0, 0xd0));
  }
  int x = 10;
  int y = 10;
  int rowHeight = 0;
  for (int ordinal = 0; ordinal < pictaro::AdImageSizeCount; ++ordinal) {
    const auto size = static_cast<pictaro::TAdImageSize>(ordinal);
    QWidget window;
    auto* image = new TAdImage(&window);
    Configure(*image, libraryFolder);
    image->SetSize(size);
    window.resize(image->size());
    window.show();
    image->Loaded();
    Settle(150);
    if (x + image->width() > 990) {
      x = 10;
      y += rowHeight + 10;
      rowHeight = 0;
    }
    for (QImage& sheet : sheets) {
      QPainter(&sheet).drawImage(x, y, image->grab().toImage());
      Next(*image);
    }
    x += image->width() + 10;
    rowHeight = std::max(rowHeight, image->height());
  }
  for (int banner = 0; banner < 4; ++banner) {
    const QString name = QString::fromStdString(folder) + QString("/sizes-%1.png").arg(banner);
    sheets[banner].save(name);
    std::printf("%s\n", qPrintable(name));
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: ad_banner_shots OUTPUT_FOLDER [LIBRARY_FOLDER]\n");
    return 2;
  }
  const std::string libraryFolder = argc > 2 ? argv[2] : "";
  ShootPlaceholder(argv[1]);
  ShootTopPanel(argv[1], libraryFolder);
  ShootSizes(argv[1], libraryFolder);
  return 0;
}
