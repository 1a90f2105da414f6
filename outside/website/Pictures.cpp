/*
 * Draws the gallery's pictures and saves them as GIF, JPEG or PNG. DrawPicture seeds one random
 * source from a name and hands it to the drawing function for the motif, then lays the caption on
 * top. Since that source is shared, adding, removing or moving a draw changes everything drawn
 * after it in the same picture. SavePicture goes by the file's ending; a GIF is first reduced to a
 * palette and then encoded by EncodeGif.
 */
#include "outside/website/Pictures.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <random>

#include "outside/website/GifWriter.h"

namespace website {

namespace {

// Random numbers fixed by the picture's name.
class Dice {
 public:
  // Hashes the name byte by byte (FNV-1a); the multiplication wraps at 32 bits, which is well
  // defined for unsigned numbers. The cast keeps bytes above 127 from being sign-extended where
  // char is signed.
  explicit Dice(const std::string& name) {
    std::uint32_t seed = 2166136261u;
    for (const char c : name) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
    FEngine.seed(seed);
  }
  // Both ends can occur, as the engine's output is divided by its largest value.
  double Real(double low, double high) {
    return low + (high - low) * (static_cast<double>(FEngine()) / FEngine.max());
  }
  // Both ends are included: Int(5, 7) takes the remainder by 3, giving 0 to 2, and so returns 5, 6
  // or 7. high must not be below low.
  int Int(int low, int high) {
    return low + static_cast<int>(FEngine() % static_cast<unsigned>(high - low + 1));
  }
  QColor Hue(int saturation = 170, int value = 230) {
    return QColor::fromHsv(Int(0, 359), saturation, value);
  }

 private:
  std::mt19937 FEngine;
};

// The gradient's axis runs through the centre and reaches half a diagonal each way, so the corners
// lie within it at any angle. As y grows downwards, an angle of pi / 2 runs from `from` at the top
// to `to` at the bottom.
void FillGradient(QPainter& painter, const QRectF& area, const QColor& from, const QColor& to,
                  double angle) {
  const QPointF centre = area.center();
  const double reach = std::hypot(area.width(), area.height()) / 2;
  const QPointF step(std::cos(angle) * reach, std::sin(angle) * reach);
  QLinearGradient gradient(centre - step, centre + step);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(area, gradient);
}

// Full colour up to 35% of the radius, then fading to the same colour at zero alpha, so no edge
// shows. The painter is left without a pen and with the glow as its brush.
void DrawGlow(QPainter& painter, const QPointF& centre, double radius, const QColor& colour) {
  QRadialGradient glow(centre, radius);
  QColor clear = colour;
  clear.setAlpha(0);
  glow.setColorAt(0, colour);
  glow.setColorAt(0.35, colour);
  glow.setColorAt(1, clear);
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawEllipse(centre, radius, radius);
}

// Corners alternate between the outer and the inner radius, pi / points apart, so five points give
// ten corners 36 degrees apart.
QPolygonF Star(const QPointF& centre, double outer, double inner, int points, double turn) {
  QPolygonF star;
  for (int i = 0; i < 2 * points; ++i) {
    const double radius = i % 2 == 0 ? outer : inner;
    const double angle = turn + i * std::numbers::pi / points;
    star << centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
  }
  return star;
}

void DrawShapes(QPainter& painter, const QRectF& area, Dice& dice, Motif motif) {
  painter.fillRect(area, dice.Hue(40, 250));
  const int count = motif == Motif::Shapes ? 14 : 9;
  for (int i = 0; i < count; ++i) {
    QColor colour = dice.Hue(200, 220);
    colour.setAlpha(motif == Motif::Stars ? 255 : 190);
    painter.setBrush(colour);
    painter.setPen(QPen(colour.darker(140), 2));
    // Centres may lie right at the border; what reaches beyond the picture is clipped.
    const QPointF centre(dice.Real(0, area.width()), dice.Real(0, area.height()));
    const double size = dice.Real(area.height() / 12, area.height() / 4);
    if (motif == Motif::Stars) {
      painter.drawPolygon(Star(centre, size, size * 0.45, dice.Int(5, 7), dice.Real(0, 3)));
    } else if (motif == Motif::Circles) {
      // Rings go from the largest inwards so that the smaller, lighter ones stay visible. A size
      // of 45 gives radii 63, 48, 33 and 18; the next, 3, ends the loop.
      for (double r = size * 1.4; r > 4; r -= size / 3) {
        painter.setBrush(colour);
        painter.drawEllipse(centre, r, r);
        colour = colour.lighter(118);
      }
    } else if (i % 3 == 0) {
      painter.drawEllipse(centre, size, size);
    } else if (i % 3 == 1) {
      // Saved and restored so that the shift and the turn do not carry over to the following
      // shapes.
      painter.save();
      painter.translate(centre);
      painter.rotate(dice.Real(0, 90));
      painter.drawRoundedRect(QRectF(-size, -size * 0.7, size * 2, size * 1.4), 6, 6);
      painter.restore();
    } else {
      // With three points and half the radius inside, the inner corners fall on the middles of the
      // sides, which makes a plain triangle.
      painter.drawPolygon(Star(centre, size, size / 2, 3, dice.Real(0, 3)));
    }
  }
}

void DrawTiles(QPainter& painter, const QRectF& area, Dice& dice, Motif motif) {
  const QColor a = dice.Hue(180, 230), b = dice.Hue(120, 150), c = dice.Hue(60, 250);
  const int cell = dice.Int(20, 40);
  painter.setPen(Qt::NoPen);
  if (motif == Motif::Checks) {
    // The last row and column may run over the edge, so no gap is left: with cells of 35 and a
    // height of 300, the ninth row covers 280 to 315.
    for (int y = 0; y * cell < area.height(); ++y) {
      for (int x = 0; x * cell < area.width(); ++x) {
        // Odd squares take a; even ones take c where x * y is a multiple of 3, else b. So (1, 1)
        // is b and (3, 1) is c.
        painter.setBrush((x + y) % 2 ? a : ((x * y) % 3 ? b : c));
        painter.drawRect(x * cell, y * cell, cell, cell);
      }
    }
    return;
  }
  painter.fillRect(area, c);
  painter.save();
  painter.translate(area.center());
  painter.rotate(dice.Real(-40, 40));
  // Far more than half the diagonal, so the stripes fill the picture however they are turned: 700
  // against 250 for 400 by 300. Each stripe is half a cell wide, and the ground colour shows
  // between them.
  const double reach = area.width() + area.height();
  for (int i = 0; i * cell < 2 * reach; ++i) {
    painter.setBrush(i % 2 ? a : b);
    painter.drawRect(QRectF(-reach + i * cell, -reach, cell / 2.0, 2 * reach));
  }
  painter.restore();
}

// Paints from back to front: sky, sun, three rows of hills, then the water. Each covers part of
// what came before, so the order matters.
void DrawLandscape(QPainter& painter, const QRectF& area, Dice& dice, Motif motif) {
  const double horizon = area.height() * dice.Real(0.5, 0.62);
  const QColor sky = QColor::fromHsv(dice.Int(190, 230), 150, 235);
  FillGradient(painter, QRectF(0, 0, area.width(), horizon), sky.darker(130),
               QColor::fromHsv(dice.Int(20, 50), 90, 250), std::numbers::pi / 2);
  DrawGlow(painter, QPointF(dice.Real(area.width() * 0.2, area.width() * 0.8), horizon * 0.45),
           area.height() / 7, QColor(255, 236, 170));
  painter.setPen(Qt::NoPen);
  // Each layer starts 28 pixels lower than the one behind it and is darker: the brightness goes
  // 170, 135, 100.
  for (int layer = 0; layer < 3; ++layer) {
    QPainterPath hills(QPointF(0, area.height()));
    const double base = horizon - 40 + layer * 28;
    // Runs one step past the width so that the outline reaches the right edge. Every point draws
    // new random numbers, which makes the ridge uneven; it rises at most 45 pixels above the base.
    for (double x = 0; x <= area.width() + 20; x += 20)
      hills.lineTo(x, base - std::abs(std::sin(x / dice.Real(40, 90) + layer)) * dice.Real(25, 45));
    hills.lineTo(area.width(), area.height());
    painter.setBrush(QColor::fromHsv(dice.Int(25, 150), 120 + 30 * layer, 170 - 35 * layer));
    painter.drawPath(hills);
  }
  // The water begins 40 pixels below the horizon, while the front hills start at 16 below it or
  // higher, so a strip of them remains as the shore.
  if (motif == Motif::Lake) {
    FillGradient(painter, QRectF(0, horizon + 40, area.width(), area.height() - horizon - 40),
                 sky.darker(110), sky.darker(170), std::numbers::pi / 2);
  }
}

void DrawCaption(QPainter& painter, const QRectF& area, const QString& caption) {
  // At least 22 pixels, to keep the text readable on small pictures; a height of 300 gives a band
  // of about 33 and letters of 18 pixels.
  const double band = std::max(22.0, area.height() / 9);
  const QRectF strip(0, area.height() - band, area.width(), band);
  painter.fillRect(strip, QColor(0, 0, 0, 120));
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(band * 0.55));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(strip.adjusted(10, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, caption);
}

// Uses no random numbers, so the seed name has no effect on the logo.
void DrawLogo(QPainter& painter, const QRectF& area) {
  FillGradient(painter, area, QColor(40, 60, 110), QColor(120, 40, 60), 0.4);
  for (int i = 0; i < 3; ++i) {
    const QRectF frame(area.width() * (0.08 + 0.1 * i), area.height() * (0.18 + 0.06 * i),
                       area.height() * 0.55, area.height() * 0.55);
    painter.setPen(QPen(Qt::white, 3));
    painter.setBrush(QColor::fromHsv(40 + 70 * i, 150, 230));
    painter.drawRect(frame);
  }
  QFont font("DejaVu Serif");
  font.setPixelSize(static_cast<int>(area.height() * 0.42));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(area.adjusted(area.width() * 0.42, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   "Pictaro");
}

// An Indexed8 image has at most 256 colours, which is what EncodeGif accepts. The mask drops the
// alpha byte to leave 0xRRGGBB.
IndexedPicture ToIndexed(const QImage& picture) {
  const QImage indexed =
      picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::ColorOnly);
  IndexedPicture result;
  result.Width = indexed.width();
  result.Height = indexed.height();
  for (const QRgb colour : indexed.colorTable()) result.Palette.push_back(colour & 0xFFFFFF);
  result.Pixels.reserve(static_cast<std::size_t>(result.Width) * result.Height);
  // Copied row by row because QImage pads its scan lines to a multiple of four bytes, and the
  // padding must not end up among the pixels.
  for (int y = 0; y < result.Height; ++y) {
    const uchar* row = indexed.constScanLine(y);
    result.Pixels.insert(result.Pixels.end(), row, row + result.Width);
  }
  return result;
}

}  // namespace

QImage DrawPicture(Motif motif, int width, int height, const QString& caption,
                   const std::string& seedName) {
  // The new image's memory is uninitialised, so each motif has to cover the whole area.
  QImage picture(width, height, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area(0, 0, width, height);
  Dice dice(seedName);
  switch (motif) {
    case Motif::Gradient:
      FillGradient(painter, area, dice.Hue(), dice.Hue(200, 150), dice.Real(0, 6.3));
      break;
    case Motif::Glow:
      FillGradient(painter, area, dice.Hue(160, 120), dice.Hue(120, 250), dice.Real(0, 6.3));
      DrawGlow(painter, QPointF(dice.Real(0, width), dice.Real(0, height * 0.7)), height / 3.0,
               dice.Hue(60, 255));
      break;
    case Motif::Shapes:
    case Motif::Circles:
    case Motif::Stars:
      DrawShapes(painter, area, dice, motif);
      break;
    case Motif::Checks:
    case Motif::Stripes:
      DrawTiles(painter, area, dice, motif);
      break;
    case Motif::Landscape:
    case Motif::Lake:
      DrawLandscape(painter, area, dice, motif);
      break;
    case Motif::Logo:
      DrawLogo(painter, area);
      break;
  }
  if (motif != Motif::Logo) DrawCaption(painter, area, caption);
  // The return value is made before the locals are destroyed, so the painter is ended by hand to
  // let go of the image first.
  painter.end();
  return picture;
}

bool SavePicture(const QImage& picture, const QString& path) {
  if (path.endsWith(".gif")) {
    const std::string bytes = EncodeGif(ToIndexed(picture));
    QFile file(path);
    // When encoding gave nothing, the file is not opened, so an existing one is not emptied.
    return !bytes.empty() && file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
               static_cast<qint64>(bytes.size());
  }
  if (path.endsWith(".jpg")) return picture.save(path, "JPG", 88);
  // Any ending other than .gif and .jpg, compared with case, is saved as PNG.
  return picture.save(path, "PNG");
}

}  // namespace website
