// The banner's fixed sizes, the choice of a size from a width and a height, its
// options and their mask, and where the main window puts it. No window needed.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace pictaro {

// The ordinal is what the ad library receives.
enum class TAdImageSize : std::uint8_t {
  ads150x40,
  ADS468x60,
  ads300x50,
  ads70x70,
  ads50x200,
  ADS392x72,
  ADS234x60,
  ADS125x125,
  ADS120x90,
  ADS120x60,
  ADS88x31,
  ADS120x240,
};

inline constexpr int AdImageSizeCount = 12;

struct TAdPixels {
  int Width;
  int Height;
  friend constexpr bool operator==(TAdPixels, TAdPixels) = default;
};

// Width and height in pixels, by ordinal.
inline constexpr std::array<TAdPixels, AdImageSizeCount> AdImageSizePixels = {{
    {150, 40},
    {468, 60},
    {300, 50},
    {70, 70},
    {50, 200},
    {392, 72},
    {234, 60},
    {125, 125},
    {120, 90},
    {120, 60},
    {88, 31},
    {120, 240},
}};

constexpr TAdPixels PixelsOf(TAdImageSize size) {
  return AdImageSizePixels[static_cast<std::size_t>(size)];
}

// The size a banner snaps to when given a width and a height: the first row
// that matches wins. Narrow banners between 104 and 134 pixels wide that are
// exactly 182 high take the square size, like those a little lower.
constexpr TAdImageSize AdImageSizeFor(int width, int height) {
  using enum TAdImageSize;
  if (width < 60) return ads50x200;
  if (width < 79) return ads70x70;
  if (width < 104) return ADS88x31;
  if (width < 135 && height < 75) return ADS120x60;
  if (width < 135 && height < 108) return ADS120x90;
  if (width < 135 && height <= 182) return ADS125x125;
  if (width < 135) return ADS120x240;
  if (width < 192) return ads150x40;
  if (width < 267) return ADS234x60;
  if (width < 346) return ads300x50;
  if (width < 430) return ADS392x72;
  return ADS468x60;
}

enum class TAdOption : std::uint8_t { adoNoConnect, adoNoDialOnDemand, adoDelayedStartup, adoAll };

// A set of options.
class TAdOptionSet {
 public:
  constexpr TAdOptionSet() = default;
  constexpr TAdOptionSet(std::initializer_list<TAdOption> options) {
    for (TAdOption option : options) FMembers |= Bit(option);
  }
  constexpr bool Contains(TAdOption option) const { return (FMembers & Bit(option)) != 0; }
  constexpr TAdOptionSet& Include(TAdOption option) {
    FMembers |= Bit(option);
    return *this;
  }
  friend constexpr bool operator==(TAdOptionSet, TAdOptionSet) = default;

 private:
  static constexpr unsigned Bit(TAdOption option) { return 1u << static_cast<unsigned>(option); }
  unsigned FMembers = 0;
};

// The mask the ad library receives: adoNoConnect 1, adoNoDialOnDemand 2,
// adoDelayedStartup 4; adoAll makes it all bits whatever else is set.
inline constexpr std::uint32_t AdOptionAllBits = 0xFFFFFFFFu;

constexpr std::uint32_t OptionMaskOf(TAdOptionSet options) {
  using enum TAdOption;
  if (options.Contains(adoAll)) return AdOptionAllBits;
  std::uint32_t mask = 0;
  if (options.Contains(adoNoConnect)) mask |= 1;
  if (options.Contains(adoNoDialOnDemand)) mask |= 2;
  if (options.Contains(adoDelayedStartup)) mask |= 4;
  return mask;
}

// The options a mask stands for: the three bits, plus adoAll when every bit is set.
constexpr TAdOptionSet OptionsOfMask(std::uint32_t mask) {
  using enum TAdOption;
  TAdOptionSet options;
  if (mask & 1) options.Include(adoNoConnect);
  if (mask & 2) options.Include(adoNoDialOnDemand);
  if (mask & 4) options.Include(adoDelayedStartup);
  if (mask == AdOptionAllBits) options.Include(adoAll);
  return options;
}

// The banner's left edge in the main window's top panel: centred in the part of
// the panel right of the button panel, (panel + buttons - banner) / 2, truncated
// toward zero.
constexpr int CenterAdLeft(int panelWidth, int buttonPanelWidth, int adWidth) {
  return (panelWidth + buttonPanelWidth - adWidth) / 2;
}

}  // namespace pictaro
