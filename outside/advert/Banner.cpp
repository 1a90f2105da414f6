/*
 * Lays out a house banner for whatever size the caller's surface has and paints it there pixel by
 * pixel. LayOutBanner only computes: it measures candidate texts through FitText and returns
 * positioned lines plus an optional square for the picture. PaintBanner checks the surface, paints
 * the background, asks for that layout and draws it through a Canvas. Measuring and painting must
 * agree on the room a title's shadow and second stroke take, so both get it from TitleExtra.
 * Nothing is kept between calls.
 */
#include "outside/advert/Banner.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "outside/advert/Font.h"

namespace advert {

// Entries are filled by position, so they must follow the member order of HouseBanner. FitText
// tries the three texts in the order given, so a shorter one placed first would hide the longer
// ones.
const HouseBanner HouseBanners[HouseBannerCount] = {
    {"Pictaro",
     {"The picture grabber for your desktop", "The picture grabber", "Grabs pictures"},
     0x1d4ed8,
     0x172554,
     0xffffff,
     0xbfdbfe,
     0x0b1330},
    {"Pictaro",
     {"Name a start page, get all its pictures", "All pictures of a web site", "All pictures"},
     0x15803d,
     0x052e16,
     0xfef08a,
     0xdcfce7,
     0x021a0c},
    {"Pictaro",
     {"Every picture you grabbed, as thumbnails", "Thumbnails at a glance", "All at a glance"},
     0xea580c,
     0x7c2d12,
     0xffffff,
     0xffedd5,
     0x3b1206},
    {"Pictaro",
     {"Set levels, pages and pictures: it does the rest", "Three limits, no clicking",
      "No clicking"},
     0x7e22ce,
     0x3b0764,
     0xfde68a,
     0xf3e8ff,
     0x1e0535},
};

namespace {

// The smallest picture worth drawing.
constexpr int MinPictureSide = 20;

// The pixels a title needs beyond its plain glyphs: the shadow's offset from scale 2 up (3 at
// scale 6), or the one pixel of the second stroke at scale 1.
int TitleExtra(int scale) { return scale >= 2 ? scale / 2 : 1; }

// The text broken into lines no wider than width at the scale; nothing when a
// word alone is wider.
std::optional<std::vector<std::string>> Wrap(std::string_view text, int scale, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    // Leading, trailing and doubled spaces give empty words; skipping them keeps blanks out of the
    // measured lines.
    if (word.empty()) continue;
    if (TextWidth(word, scale) > width) return std::nullopt;
    std::string joined = line.empty() ? std::string(word) : line + ' ' + std::string(word);
    if (TextWidth(joined, scale) <= width) {
      line = std::move(joined);
    } else {
      // The line cannot be empty here: a word that starts a line has already passed the width test
      // above.
      lines.push_back(std::move(line));
      line = std::string(word);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The title and the line about the product, stacked and centred in a box of the
// given size at (0, 0); nothing when they do not fit. A larger line about the
// product wins over a longer one; the title is always larger, except in the
// smallest boxes, where both take the smallest scale. The line about the
// product may be broken into at most maxLines lines.
std::optional<std::vector<TextLine>> FitText(const HouseBanner& banner, int width, int height,
                                             size_t maxLines) {
  struct Pass {
    int LineScale;
    int MinTitleScale;
  };
  // Passes are the outer loop, so even the shortest text at scale 2 is tried before the longest at
  // scale 1. The title minimum stays one above the line scale until the last pass.
  constexpr Pass passes[] = {{2, 3}, {1, 2}, {1, 1}};
  for (const Pass& pass : passes) {
    for (const char* text : banner.Lines) {
      const auto wrapped = Wrap(text, pass.LineScale, width);
      if (!wrapped || wrapped->empty() || wrapped->size() > maxLines) continue;
      std::vector<TextLine> lines;
      int linesHeight = 0;
      for (const std::string& part : *wrapped) {
        lines.push_back({part, pass.LineScale, 0, 0, false});
        // The spacing counted here, one line scale before each line after the first, must match
        // the spacing used when Y is assigned below.
        linesHeight += LineHeight(lines.back()) + (lines.size() > 1 ? pass.LineScale : 0);
      }
      for (int scale = 6; scale >= pass.MinTitleScale; --scale) {
        TextLine title{banner.Title, scale, 0, 0, true};
        const int gap = scale;
        // For example, in a height of 54 with one scale 2 line of 9 rows (18 pixels) and a title
        // without descenders, scale 5 needs 35 + 2 + 5 + 18 = 60 and is passed over, while scale 4
        // needs 28 + 2 + 4 + 18 = 52 and fits if the width allows.
        if (LineWidth(title) > width || LineHeight(title) + gap + linesHeight > height) continue;
        // The title goes in front because LayOutBanner reads its scale from the first line. The
        // insertion happens once at most, as the function returns right after placing the lines.
        lines.insert(lines.begin(), std::move(title));
        int y = 0;
        for (TextLine& line : lines) {
          line.X = (width - LineWidth(line)) / 2;
          line.Y = y;
          y += LineHeight(line) + (line.Title ? gap : line.Scale);
        }
        return lines;
      }
    }
  }
  return std::nullopt;
}

// Counts from y = 0 to the bottom of the last line, so it gives the height only before Shift has
// moved the block.
int BlockHeight(const std::vector<TextLine>& lines) {
  return lines.empty() ? 0 : lines.back().Y + LineHeight(lines.back());
}

void Shift(std::vector<TextLine>& lines, int dx, int dy) {
  for (TextLine& line : lines) {
    line.X += dx;
    line.Y += dy;
  }
}

}  // namespace

int LineWidth(const TextLine& line) {
  return TextWidth(line.Text, line.Scale) + (line.Title ? TitleExtra(line.Scale) : 0);
}

int LineHeight(const TextLine& line) {
  const int rows = HasDescender(line.Text) ? GlyphRows : GlyphAscent;
  // Only a title of scale 2 or more gets extra height, for its shadow; the second stroke moves
  // sideways and adds none.
  return rows * line.Scale + (line.Title && line.Scale >= 2 ? TitleExtra(line.Scale) : 0);
}

BannerLayout LayOutBanner(const HouseBanner& banner, int width, int height) {
  BannerLayout layout;
  // A twentieth of the shorter side, held between 2 and 6: a 468 x 60 banner gets 3. The minimum
  // of 2 also keeps text and picture off the one-pixel frame.
  const int margin = std::clamp(std::min(width, height) / 20, 2, 6);
  const Box inner{margin, margin, width - 2 * margin, height - 2 * margin};
  if (inner.Width <= 0 || inner.Height <= 0) return layout;

  // A wide banner: the picture at the left, the text beside it in two lines.
  if (width >= 2 * height && inner.Height >= MinPictureSide) {
    const int side = inner.Height;
    const int textLeft = inner.X + side + margin;
    auto lines = FitText(banner, inner.X + inner.Width - textLeft, inner.Height, 1);
    // A title that fits only at scale 1 is not accepted beside a picture; the stacked layout below
    // then gets its chance with the full width.
    if (lines && lines->front().Scale >= 2) {
      Shift(*lines, textLeft, inner.Y + (inner.Height - BlockHeight(*lines)) / 2);
      layout.Lines = std::move(*lines);
      layout.Picture = {inner.X, inner.Y, side, side};
      return layout;
    }
  }

  // Otherwise the text on top and the picture below it when there is room.
  auto lines = FitText(banner, inner.Width, inner.Height, static_cast<size_t>(inner.Height));
  if (!lines) return layout;
  const int textHeight = BlockHeight(*lines);
  const int side = std::min(inner.Width, inner.Height - textHeight - margin);
  // The side can be negative when the text fills the box, and the first test covers that. The
  // second drops a picture that would look tiny under tall text.
  const bool picture = side >= MinPictureSide && side >= textHeight / 2;
  const int blockHeight = textHeight + (picture ? margin + side : 0);
  // In a 120 x 600 banner with 80 pixels of text, the margin is 6 and the side 108, so the block
  // is 194 high and starts at 6 + (588 - 194) / 2 = 203.
  const int top = inner.Y + (inner.Height - blockHeight) / 2;
  Shift(*lines, inner.X, top);
  layout.Lines = std::move(*lines);
  if (picture)
    layout.Picture = {inner.X + (inner.Width - side) / 2, top + textHeight + margin, side, side};
  return layout;
}

namespace {

class Canvas {
 public:
  explicit Canvas(const TAdSurface& surface) : FSurface(surface) {}

  // The drawing methods all end here, so this clipping is what keeps writes inside the surface. A
  // rectangle wholly outside leaves an empty range and draws nothing. The top byte of each pixel
  // is set to 0xff.
  void Fill(int x, int y, int width, int height, std::uint32_t rgb) const {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, FSurface.Width);
    const int bottom = std::min(y + height, FSurface.Height);
    for (int row = top; row < bottom; ++row) {
      std::uint32_t* pixels = Row(row);
      for (int column = left; column < right; ++column) pixels[column] = 0xff000000u | rgb;
    }
  }

  void Gradient(std::uint32_t topRgb, std::uint32_t bottomRgb) const {
    // Dividing by the height less one gives the last row exactly the bottom colour; the minimum of
    // 1 avoids a division by zero on a one-row surface.
    const int span = std::max(FSurface.Height - 1, 1);
    for (int row = 0; row < FSurface.Height; ++row)
      Fill(0, row, FSurface.Width, 1, Mix(topRgb, bottomRgb, row, span));
  }

  void Text(const TextLine& line, std::uint32_t rgb) const {
    int x = line.X;
    for (char code : line.Text) {
      const Glyph& glyph = GlyphOf(code);
      for (int row = 0; row < GlyphRows; ++row)
        for (int column = 0; glyph.Rows[row][column]; ++column)
          if (glyph.Rows[row][column] == '#')
            Fill(x + column * line.Scale, line.Y + row * line.Scale, line.Scale, line.Scale, rgb);
      x += GlyphWidth(glyph) * line.Scale + Tracking(line.Scale);
    }
  }

  // Filled disc of the given centre and radius.
  void Disc(int cx, int cy, int radius, std::uint32_t rgb) const {
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius) Fill(cx + dx, cy + dy, 1, 1, rgb);
  }

  // Filled triangle standing on the line y = base with its tip at (tipX, tipY),
  // cut to the box.
  void Peak(int tipX, int tipY, int halfWidth, int base, const Box& box, std::uint32_t rgb) const {
    const int height = std::max(base - tipY, 1);
    for (int y = std::max(tipY, box.Y); y < std::min(base, box.Y + box.Height); ++y) {
      // The half width grows from 0 at the tip to just under halfWidth on the last row above the
      // base.
      const int half = halfWidth * (y - tipY) / height;
      const int left = std::max(tipX - half, box.X);
      const int right = std::min(tipX + half + 1, box.X + box.Width);
      if (left < right) Fill(left, y, right - left, 1, rgb);
    }
  }

  static std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int part, int whole) {
    std::uint32_t rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const int from = static_cast<int>((a >> shift) & 0xff);
      const int to = static_cast<int>((b >> shift) & 0xff);
      // The channels are signed so that a falling one works: from 29 to 23 at 30 of 59 gives 29 +
      // (-180 / 59) = 26. Part must lie between 0 and whole, or a channel could spill into its
      // neighbour.
      rgb |= static_cast<std::uint32_t>(from + (to - from) * part / whole) << shift;
    }
    return rgb;
  }

 private:
  std::uint32_t* Row(int row) const {
    // Stride counts bytes, not pixels, hence the step through a byte pointer.
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<unsigned char*>(FSurface.Pixels) +
                                            static_cast<std::ptrdiff_t>(row) * FSurface.Stride);
  }

  // Held by reference, so the surface must outlive the canvas.
  const TAdSurface& FSurface;
};

// A framed landscape: sky, sun and two hills.
void PaintPicture(const Canvas& canvas, const Box& box) {
  const int frame = std::max(box.Width / 14, 1);
  canvas.Fill(box.X, box.Y, box.Width, box.Height, 0xffffff);
  const Box sky{box.X + frame, box.Y + frame, box.Width - 2 * frame, box.Height - 2 * frame};
  canvas.Fill(sky.X, sky.Y, sky.Width, sky.Height, 0x7dd3fc);
  canvas.Disc(sky.X + sky.Width * 3 / 4, sky.Y + sky.Height / 4, std::max(sky.Width / 8, 1),
              0xfacc15);
  const int ground = sky.Y + sky.Height;
  // The hills are wider than the space around them and rely on the cut to the sky box. In a
  // picture of side 54 the sky is 48 wide, and this hill's lowest row would start 7 pixels left of
  // it.
  canvas.Peak(sky.X + sky.Width / 3, sky.Y + sky.Height * 2 / 5, sky.Width / 2, ground, sky,
              0x16a34a);
  canvas.Peak(sky.X + sky.Width * 3 / 4, sky.Y + sky.Height * 3 / 5, sky.Width / 3, ground, sky,
              0x15803d);
}

}  // namespace

void PaintBanner(const TAdSurface& surface, const HouseBanner& banner) {
  // Dividing the stride avoids overflow in multiplying the width, and rejects a negative stride
  // too.
  if (!surface.Pixels || surface.Width <= 0 || surface.Height <= 0 ||
      surface.Stride / 4 < surface.Width)
    return;
  const Canvas canvas(surface);
  canvas.Gradient(banner.Top, banner.Bottom);
  // A thin frame of the shade colour around the whole banner.
  canvas.Fill(0, 0, surface.Width, 1, banner.Shade);
  canvas.Fill(0, surface.Height - 1, surface.Width, 1, banner.Shade);
  canvas.Fill(0, 0, 1, surface.Height, banner.Shade);
  canvas.Fill(surface.Width - 1, 0, 1, surface.Height, banner.Shade);

  const BannerLayout layout = LayOutBanner(banner, surface.Width, surface.Height);
  if (layout.Picture.Width > 0) PaintPicture(canvas, layout.Picture);
  for (const TextLine& line : layout.Lines) {
    if (!line.Title) {
      canvas.Text(line, banner.LineInk);
      continue;
    }
    // The title: a shadow, then the letters twice for a bold stroke.
    const int extra = TitleExtra(line.Scale);
    // The shadow must come first, or it would cover the letters. At scale 1 it is left out,
    // matching LineHeight, which reserves no row for it.
    if (line.Scale >= 2)
      canvas.Text({line.Text, line.Scale, line.X + extra, line.Y + extra, true}, banner.Shade);
    canvas.Text(line, banner.TitleInk);
    canvas.Text({line.Text, line.Scale, line.X + 1, line.Y, true}, banner.TitleInk);
  }
}

}  // namespace advert
