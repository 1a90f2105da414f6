// Where the main window stands on the screens: its first place, a saved place
// brought back onto the screens present, and the section of the settings file
// that keeps it from one run to the next.
#pragma once

#include <optional>
#include <vector>

#include "platform/Profile.h"

namespace pictaro {

struct TRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;

  bool operator==(const TRect&) const = default;
};

struct TWindowPlacement {
  TRect Normal;  // the window's place when it is not maximised
  bool Maximized = false;
  int ListWidth = 0;  // the project list's width; 0 when none was kept
};

// The section of the settings file that keeps the placement, after "Options".
inline constexpr const char* WindowSection = "Window";

// The first start: two thirds of the screen's free area each way, never
// smaller than the designed size nor larger than the area, centred in it.
TRect FirstPlace(const TRect& available, int designedWidth, int designedHeight);

// A saved place brought onto the screens (their free areas, the primary one
// first): on the screen it overlaps most, or the primary one when it overlaps
// none, no larger than that screen's area and wholly inside it. A window is
// never restored off screen.
TRect PlaceOnScreens(const TRect& saved, const std::vector<TRect>& screens);

// The project list's width: at least 1, and at most what leaves the panes a
// quarter of the window's client width, as the splitter allows.
int ListWidthWithin(int saved, int clientWidth);

// The placement the settings file keeps; none when its place is missing or
// not a size (the window then takes its first place).
std::optional<TWindowPlacement> ReadWindowPlacement(const platform::IniFile& settings);
// Writes it after whatever the file holds; fails with "Unable to write to %s".
void WriteWindowPlacement(const platform::IniFile& settings, const TWindowPlacement& placement);

}  // namespace pictaro
