/*
 * Paints the program's icons from vector shapes measured as fractions of the edge length, so one
 * routine serves every pixel size. PaintPicture and PaintArrow are the shared building blocks;
 * both leave their own pen and brush set in the painter, so code that draws lines after them must
 * set its pen again. The functions that return a QIcon hand a paint function to TPaintedIcon,
 * which runs it later, on request. ProgramIcon paints at once and returns a plain image.
 */
#include "shell/Icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace pictaro {

namespace {

const QColor FrameBlue(0x1F, 0x5F, 0xA8);
const QColor SkyBlue(0xBF, 0xDD, 0xF7);
const QColor HillGreen(0x3C, 0x9A, 0x4A);
const QColor SunYellow(0xF6, 0xC2, 0x2C);
const QColor ArrowRed(0xC8, 0x32, 0x2A);

QImage Canvas(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so without this fill the area around the shapes would
  // show garbage.
  image.fill(Qt::transparent);
  return image;
}

// A picture in a frame: sky, sun and a hill; the frame's colour tells apart the
// active and inactive projects in the list.
void PaintPicture(QPainter& p, const QRectF& r, const QColor& frame, const QColor& hill) {
  // The frame scales with the picture but never gets thinner than one pixel: a width of 28 gives
  // an edge of 2 and an inset of 3 for the sky.
  const qreal edge = std::max<qreal>(1.0, r.width() / 14.0);
  p.setPen(Qt::NoPen);
  p.setBrush(frame);
  p.drawRoundedRect(r, edge, edge);
  const QRectF inner = r.adjusted(edge * 1.5, edge * 1.5, -edge * 1.5, -edge * 1.5);
  p.setBrush(SkyBlue);
  p.drawRect(inner);
  p.setBrush(SunYellow);
  const qreal sun = inner.width() * 0.22;
  // The sun keeps 0.4 of its own diameter free at the right and at the top: with an inner width of
  // 100 it is 22 across and starts 30.8 left of the right side.
  p.drawEllipse(QRectF(inner.right() - sun * 1.4, inner.top() + sun * 0.4, sun, sun));
  QPainterPath land;
  land.moveTo(inner.left(), inner.bottom());
  land.lineTo(inner.left(), inner.top() + inner.height() * 0.62);
  // The first point of quadTo is the control point, the second the end. The ridge rises from 62%
  // of the height towards a control at 28%, dips to 66%, then runs to 70% at the right side. All
  // these points lie within inner, so the curve cannot spill over the frame.
  land.quadTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.28,
              inner.left() + inner.width() * 0.62, inner.top() + inner.height() * 0.66);
  land.quadTo(inner.left() + inner.width() * 0.8, inner.top() + inner.height() * 0.55,
              inner.right(), inner.top() + inner.height() * 0.7);
  land.lineTo(inner.right(), inner.bottom());
  land.closeSubpath();
  p.setBrush(hill);
  p.drawPath(land);
}

// A down arrow: pictures coming in.
void PaintArrow(QPainter& p, const QRectF& r, const QColor& color) {
  QPainterPath arrow;
  const qreal w = r.width(), h = r.height();
  // The outline runs clockwise from the top left of the shaft, which is the middle 40% of the
  // width and the upper half of the height; the head fills the lower half and ends in a point at
  // the bottom centre.
  arrow.moveTo(r.left() + w * 0.3, r.top());
  arrow.lineTo(r.left() + w * 0.7, r.top());
  arrow.lineTo(r.left() + w * 0.7, r.top() + h * 0.5);
  arrow.lineTo(r.right(), r.top() + h * 0.5);
  arrow.lineTo(r.left() + w * 0.5, r.bottom());
  arrow.lineTo(r.left(), r.top() + h * 0.5);
  arrow.lineTo(r.left() + w * 0.3, r.top() + h * 0.5);
  arrow.closeSubpath();
  // The white outline sets the arrow off from the picture beneath it. A stroke is centred on its
  // path, so half its width falls outside r.
  p.setPen(QPen(Qt::white, std::max<qreal>(1.0, w / 12.0)));
  p.setBrush(color);
  p.drawPath(arrow);
}

// An icon painted when a size of it is first asked for, and kept: a window's
// start-up pays for none of its icons until they are shown. sizes: the sizes
// the icon says it has (what a window system asks for first).
class TPaintedIcon : public QIconEngine {
 public:
  using TPaint = std::function<void(QPainter&, qreal edge)>;
  TPaintedIcon(TPaint paint, QList<QSize> sizes)
      : FPaint(std::move(paint)), FSizes(std::move(sizes)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // The size is converted to device pixels first: a 16 by 16 rect on a screen with ratio 2 asks
    // for 32 pixels and is drawn sharp, not enlarged.
    painter->drawPixmap(rect,
                        pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    // Icons are square, so a request for 20 by 16 gives 16. The lower bound of 1 keeps Canvas from
    // making a null image for an empty size.
    const int edge = std::max(1, std::min(size.width(), size.height()));
    // Indexing inserts a null pixmap for a new edge, and that null marks the size as not painted
    // yet. The cache holds only the normal look; other modes are derived from it on each call.
    QPixmap& painted = FPainted[edge];
    if (painted.isNull()) {
      QImage image = Canvas(edge);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      FPaint(p, edge);
      // Painting must end before the image is moved into the pixmap, as an active painter still
      // refers to it.
      p.end();
      painted = QPixmap::fromImage(std::move(image));
    }
    // Other modes (a disabled button's grey) as any icon of a picture gets them.
    return mode == QIcon::Normal ? painted : QIcon(painted).pixmap(painted.size(), mode);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int edge = std::min(size.width(), size.height());
    return {edge, edge};
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return FSizes; }
  // The copy takes along the pixmaps painted so far; sizes painted later are kept by each engine
  // separately.
  QIconEngine* clone() const override { return new TPaintedIcon(*this); }

 private:
  TPaint FPaint;
  QList<QSize> FSizes;
  std::map<int, QPixmap> FPainted;
};

QIcon FromPainter(int size, TPaintedIcon::TPaint paint) {
  // The QIcon takes ownership of the engine. A base size of 16 is announced as 16 and 32, the
  // second for screens of double density; other sizes are still painted on request.
  return QIcon(new TPaintedIcon(std::move(paint), {QSize(size, size), QSize(size * 2, size * 2)}));
}

void PaintProgramIcon(QPainter& p, qreal s) {
  // The arrow comes second because it overlaps the picture's lower right: the picture reaches 0.82
  // of the width and the arrow starts at 0.56.
  PaintPicture(p, QRectF(s * 0.04, s * 0.1, s * 0.78, s * 0.66), FrameBlue, HillGreen);
  PaintArrow(p, QRectF(s * 0.56, s * 0.5, s * 0.42, s * 0.48), ArrowRed);
}

}  // namespace

QImage ProgramIcon(int size) {
  QImage image = Canvas(size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  PaintProgramIcon(p, size);
  return image;
}

QIcon ProgramIconSet() {
  return QIcon(new TPaintedIcon(PaintProgramIcon, {QSize(16, 16), QSize(24, 24), QSize(32, 32),
                                                   QSize(48, 48), QSize(64, 64)}));
}

QIcon ProjectIcon(int imageIndex) {
  // Any index other than 1 gives the grey picture without an arrow. The flag is captured by value
  // because the painting happens after this function has returned.
  const bool active = imageIndex == 1;
  return FromPainter(16, [active](QPainter& p, qreal s) {
    PaintPicture(p, QRectF(s * 0.03, s * 0.12, s * 0.94, s * 0.76),
                 active ? FrameBlue : QColor(0x8A, 0x8A, 0x8A),
                 active ? HillGreen : QColor(0xA8, 0xB8, 0xA8));
    if (active) PaintArrow(p, QRectF(s * 0.52, s * 0.45, s * 0.48, s * 0.55), ArrowRed);
  });
}

QIcon ButtonIcon(TButtonPicture picture) {
  return FromPainter(18, [picture](QPainter& p, qreal s) {
    switch (picture) {
      case TButtonPicture::NewProject:
        PaintPicture(p, QRectF(s * 0.02, s * 0.14, s * 0.8, s * 0.68), FrameBlue, HillGreen);
        // A green plus over the picture's lower right corner, with a pen of about 2.6 pixels at
        // size 18.
        p.setPen(QPen(QColor(0x20, 0x80, 0x20), s / 7.0));
        p.drawLine(QPointF(s * 0.78, s * 0.5), QPointF(s * 0.78, s * 0.98));
        p.drawLine(QPointF(s * 0.54, s * 0.74), QPointF(s * 1.0, s * 0.74));
        break;
      case TButtonPicture::FullScreen: {
        PaintPicture(p, QRectF(s * 0.18, s * 0.22, s * 0.64, s * 0.56), FrameBlue, HillGreen);
        p.setPen(QPen(Qt::black, s / 12.0));
        // Each corner gets two strokes that meet in it: from 0.04 to 0.3 on the near sides and
        // from 0.96 back to 0.7 on the far ones, both across and down.
        const qreal a = s * 0.04, b = s * 0.3, c = s * 0.96, d = s * 0.7;
        for (const auto& corner :
             {QLineF(a, a, b, a), QLineF(a, a, a, b), QLineF(c, a, d, a), QLineF(c, a, c, b),
              QLineF(a, c, b, c), QLineF(a, c, a, d), QLineF(c, c, d, c), QLineF(c, c, c, d)}) {
          p.drawLine(corner);
        }
        break;
      }
      case TButtonPicture::Options:
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), s / 10.0));
        for (int i = 0; i < 3; ++i) {
          const qreal y = s * (0.2 + 0.3 * i);
          p.drawLine(QPointF(s * 0.08, y), QPointF(s * 0.92, y));
          p.setBrush(FrameBlue);
          // (i * 2) % 3 runs 0, 2, 1, which puts the three knobs at 0.3, 0.74 and 0.52 of the
          // width, so they do not line up.
          p.drawEllipse(QPointF(s * (0.3 + 0.22 * ((i * 2) % 3)), y), s * 0.1, s * 0.1);
        }
        break;
      case TButtonPicture::ProjectList:
        for (int i = 0; i < 3; ++i) {
          // Rows start at 0.1, 0.4 and 0.7 of the height. Each picture is 0.22 high, so the line
          // at y + 0.11 meets its middle.
          const qreal y = s * (0.1 + 0.3 * i);
          PaintPicture(p, QRectF(s * 0.04, y, s * 0.26, s * 0.22), FrameBlue, HillGreen);
          p.setPen(QPen(QColor(0x40, 0x40, 0x40), s / 10.0));
          p.drawLine(QPointF(s * 0.42, y + s * 0.11), QPointF(s * 0.96, y + s * 0.11));
          p.setPen(Qt::NoPen);
        }
        break;
    }
  });
}

}  // namespace pictaro
