// Where the main window stands: its first place, a kept place brought back
// onto the screens present, the list's width, and the settings file's section.
#include <gtest/gtest.h>

#include "platform/Profile.h"
#include "shell/core/WindowPlacement.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"

namespace pictaro {
namespace {

// Each side is two thirds of the screen, raised to the designed 544 x 369 and then cut to the
// screen. For 1920 x 1053 starting at 27, the height is 702 and the top is 27 + 351 / 2 = 202,
// with the half dropped. At 800 wide, two thirds is 533, so 544 is taken and the left edge is (800
// - 544) / 2 = 128.
TEST(WindowPlacement, TheFirstPlaceIsTwoThirdsOfTheScreenNeverBelowTheDesignedSizeCentred) {
  const struct {
    TRect Available;
    TRect Place;
  } cases[] = {
      {{0, 0, 1920, 1080}, {320, 180, 1280, 720}},
      {{0, 27, 1920, 1053}, {320, 202, 1280, 702}},     // a panel at the top
      {{1920, 0, 2560, 1440}, {2347, 240, 1706, 960}},  // the primary screen on the right
      {{0, 0, 800, 600}, {128, 100, 544, 400}},         // the designed width is more
      {{0, 0, 640, 480}, {48, 55, 544, 369}},           // the designed size is more
      {{0, 0, 500, 300}, {0, 0, 500, 300}},             // a screen smaller than that
  };
  for (const auto& c : cases) {
    const TRect place = FirstPlace(c.Available, 544, 369);
    EXPECT_EQ(place, c.Place) << c.Available.Width << "x" << c.Available.Height;
  }
}

// The size is cut to the chosen screen and the place then moved just far enough to fit. From 1800,
// a width of 800 covers 120 of the left screen and 680 of the right, so it moves to 1920 on the
// right one. With that screen gone, a left edge of 2000 becomes 1920 - 800 = 1120. A place that
// overlaps no screen goes to the first, and without screens it is returned unchanged.
TEST(WindowPlacement, AKeptPlaceIsBroughtWhollyOntoTheScreenItOverlapsMost) {
  const TRect left{0, 0, 1920, 1080}, right{1920, 0, 1280, 1024};
  const struct {
    const char* What;
    TRect Saved;
    std::vector<TRect> Screens;
    TRect Place;
  } cases[] = {
      {"inside", {100, 100, 800, 600}, {left, right}, {100, 100, 800, 600}},
      {"on the second screen", {2000, 50, 800, 600}, {left, right}, {2000, 50, 800, 600}},
      {"across both, mostly right", {1800, 100, 800, 600}, {left, right}, {1920, 100, 800, 600}},
      {"the second screen gone", {2000, 50, 800, 600}, {left}, {1120, 50, 800, 600}},
      {"far off every screen", {-5000, -5000, 800, 600}, {left, right}, {0, 0, 800, 600}},
      {"hanging below", {100, 900, 800, 600}, {left}, {100, 480, 800, 600}},
      {"larger than the screen", {50, 50, 3000, 2000}, {left}, {0, 0, 1920, 1080}},
      {"larger than the smaller screen",
       {2000, 0, 1500, 1200},
       {left, right},
       {1920, 0, 1280, 1024}},
      {"no screen known", {5, 6, 7, 8}, {}, {5, 6, 7, 8}},
  };
  for (const auto& c : cases) EXPECT_EQ(PlaceOnScreens(c.Saved, c.Screens), c.Place) << c.What;
}

// For a client width of 544 the list may reach 403, so 500 is cut to that. The lower end is 1,
// which also holds for 0, for negative widths and for a window only 4 wide.
TEST(WindowPlacement, TheListKeepsItsWidthWithinWhatTheSplitterAllows) {
  const struct {
    int Saved, ClientWidth, Width;
  } cases[] = {{93, 544, 93}, {300, 544, 300}, {500, 544, 403},
               {0, 544, 1},   {-7, 544, 1},    {93, 4, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ListWidthWithin(c.Saved, c.ClientWidth), c.Width) << c.Saved << " " << c.ClientWidth;
  }
}

TEST(WindowPlacement, TheSettingsSectionKeepsItAfterTheOptions) {
  test::TempDir folder;
  const platform::IniFile settings(folder / "pictaro.ini");
  settings.WriteString("Options", "ProjDir", "/p/");
  // A settings file without the window's section gives no placement rather than one made of zeros.
  EXPECT_FALSE(ReadWindowPlacement(settings));
  WriteWindowPlacement(settings, {{-10, 20, 900, 700}, true, 150});
  // Compares whole bytes, which fixes the key order, the line ends and the section's place after
  // Options. The negative Left must survive, as a screen can lie left of the primary one.
  EXPECT_EQ(test::ReadBytes(folder / "pictaro.ini"),
            "[Options]\r\nProjDir=/p/\r\n[Window]\r\nLeft=-10\r\nTop=20\r\nWidth=900\r\n"
            "Height=700\r\nMaximized=1\r\nListWidth=150\r\n");
  const auto placement = ReadWindowPlacement(settings);
  ASSERT_TRUE(placement);
  EXPECT_EQ(placement->Normal, (TRect{-10, 20, 900, 700}));
  EXPECT_TRUE(placement->Maximized);
  EXPECT_EQ(placement->ListWidth, 150);
}

// Left, Top, Width and Height must all be present and be numbers, and both sizes must be above 0.
// Maximized and ListWidth may be missing or out of range without losing the place. The hexadecimal
// Left of 0x10 counts as a number.
TEST(WindowPlacement, APlaceThatIsNoSizeIsNoPlace) {
  test::TempDir folder;
  const struct {
    const char* Section;
    bool Kept;
  } cases[] = {
      {"[Window]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n", true},
      {"[Window]\r\nLeft=1\r\nTop=2\r\nWidth=0\r\nHeight=4\r\n", false},
      {"[Window]\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=-4\r\n", false},
      {"[Window]\r\nLeft=1\r\nWidth=3\r\nHeight=4\r\n", false},
      {"[Window]\r\nLeft=x\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n", false},
      {"[Window]\r\nLeft=0x10\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nMaximized=2\r\nListWidth=-3\r\n",
       true},
  };
  for (const auto& c : cases) {
    test::WriteBytes(folder / "pictaro.ini", c.Section);
    const auto placement = ReadWindowPlacement(platform::IniFile(folder / "pictaro.ini"));
    EXPECT_EQ(placement.has_value(), c.Kept) << c.Section;
    if (placement) {
      EXPECT_FALSE(placement->Maximized) << c.Section;  // only 1 is maximised
      EXPECT_GE(placement->ListWidth, 0) << c.Section;
    }
  }
}

}  // namespace
}  // namespace pictaro
