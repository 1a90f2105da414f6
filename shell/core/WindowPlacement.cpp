/*
 * Works out window rectangles and passes them to and from the settings. Sizes are settled before
 * positions, since centring and Within need the final width and height. A placement read back is
 * checked only for a positive size; fitting it to the present screens is left to PlaceOnScreens,
 * and its list width to ListWidthWithin.
 */
#include "shell/core/WindowPlacement.h"

#include <algorithm>

namespace pictaro {

namespace {

// The splitter's own width.
constexpr int SplitterWidth = 5;

// The area two rectangles share. A gap gives a negative length, and two of those would multiply to
// a positive area, so both must be positive.
long long Overlap(const TRect& a, const TRect& b) {
  const long long width =
      std::min<long long>(a.Left + a.Width, b.Left + b.Width) - std::max<long long>(a.Left, b.Left);
  const long long height =
      std::min<long long>(a.Top + a.Height, b.Top + b.Height) - std::max<long long>(a.Top, b.Top);
  return width > 0 && height > 0 ? width * height : 0;
}

// start moved so that length fits between from and from + room.
int Within(int start, int length, int from, int room) {
  // With from 0, room 1920 and length 800, a start of 1500 becomes 1120. The max keeps the upper
  // bound from falling below from, which std::clamp requires.
  return std::clamp(start, from, from + std::max(0, room - length));
}

std::optional<int> ReadNumber(const platform::IniFile& settings, const char* key) {
  return platform::ParseProfileInteger(settings.ReadString(WindowSection, key, ""));
}

}  // namespace

TRect FirstPlace(const TRect& available, int designedWidth, int designedHeight) {
  // With a designed width of 800, an area 1920 wide gives 1280, one 1000 wide gives 800 and one
  // 600 wide gives 600.
  const int width = std::min(std::max(designedWidth, available.Width * 2 / 3), available.Width);
  const int height = std::min(std::max(designedHeight, available.Height * 2 / 3), available.Height);
  return {available.Left + (available.Width - width) / 2,
          available.Top + (available.Height - height) / 2, width, height};
}

TRect PlaceOnScreens(const TRect& saved, const std::vector<TRect>& screens) {
  if (screens.empty()) return saved;
  const TRect* screen = &screens.front();
  long long most = 0;
  for (const TRect& candidate : screens) {
    const long long overlap = Overlap(saved, candidate);
    // Strictly more, so a tie keeps the earlier screen and no overlap keeps the first.
    if (overlap > most) {
      most = overlap;
      screen = &candidate;
    }
  }
  const int width = std::min(saved.Width, screen->Width);
  const int height = std::min(saved.Height, screen->Height);
  return {Within(saved.Left, width, screen->Left, screen->Width),
          Within(saved.Top, height, screen->Top, screen->Height), width, height};
}

int ListWidthWithin(int saved, int clientWidth) {
  const int room = clientWidth - (SplitterWidth + clientWidth / 4);
  // A client width of 1000 leaves room for 745; a tiny one makes room negative, and the inner max
  // then gives 1.
  return std::clamp(saved, 1, std::max(1, room));
}

std::optional<TWindowPlacement> ReadWindowPlacement(const platform::IniFile& settings) {
  const auto left = ReadNumber(settings, "Left");
  const auto top = ReadNumber(settings, "Top");
  const auto width = ReadNumber(settings, "Width");
  const auto height = ReadNumber(settings, "Height");
  if (!left || !top || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
  TWindowPlacement placement;
  placement.Normal = {*left, *top, *width, *height};
  // A number other than 1 counts as not maximised.
  placement.Maximized = ReadNumber(settings, "Maximized").value_or(0) == 1;
  placement.ListWidth = std::max(0, ReadNumber(settings, "ListWidth").value_or(0));
  return placement;
}

void WriteWindowPlacement(const platform::IniFile& settings, const TWindowPlacement& placement) {
  settings.WriteInteger(WindowSection, "Left", placement.Normal.Left);
  settings.WriteInteger(WindowSection, "Top", placement.Normal.Top);
  settings.WriteInteger(WindowSection, "Width", placement.Normal.Width);
  settings.WriteInteger(WindowSection, "Height", placement.Normal.Height);
  settings.WriteInteger(WindowSection, "Maximized", placement.Maximized ? 1 : 0);
  settings.WriteInteger(WindowSection, "ListWidth", placement.ListWidth);
}

}  // namespace pictaro
