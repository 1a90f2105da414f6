// Looking at pictures: the picture pane steps through the shown project's
// pictures in the index page's order, and status panel 2 names the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "shell/core/MainState.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/jobs/FakeJobs.h"
#include "tests/shell/RecordingView.h"

namespace pictaro::test {
namespace {

using enum TPictureStep;

class MainStatePictures : public testing::Test {
 protected:
  // Neither folder gets a Project.dat: looking at pictures works for inactive projects too. The
  // 2048 bytes per file give the 2 KB in the status text. They are no image, so the 640 x 480
  // cannot have been read from them.
  MainStatePictures() {
    std::filesystem::create_directories(FProgram / "Projects/Cats");
    std::filesystem::create_directories(FProgram / "Projects/Empty");
    for (const char* name : {"tom.jpg", "felix.gif", "garfield.png", "sylvester.jpg"}) {
      WriteBytes(Folder() + name, std::string(2048, 'x'));
    }
    FState.SetUpFolders();
    FState.LoadSettings();
  }
  std::string Folder() const { return FProgram / "Projects/Cats/"; }
  void Select(const std::string& name) { FState.SelectionChanged(FState.Projects().Find(name)); }
  // The names on the index page, in its order.
  std::vector<std::string> IndexOrder() const {
    // The page must have been built for the selected project first, so call this after Select or
    // after a tick that rebuilt it.
    const std::string page = ReadBytes(FState.IndexFile());
    std::vector<std::string> names;
    // Adding 5 skips alt=" and the name runs up to the next space and bracket: from alt="tom.jpg (
    // it takes tom.jpg. The search then goes on from the name, so the same match is not found
    // twice. A name holding a space and bracket itself would be cut short.
    for (size_t at = page.find("alt=\""); at != std::string::npos; at = page.find("alt=\"", at)) {
      at += 5;
      names.push_back(page.substr(at, page.find(" (", at) - at));
    }
    return names;
  }

  TempDir FProgram;
  RecordingView FView;
  FakeJobs FJobs;
  TMainState FState{FView, FProgram.Path(), "pictaro", FJobs};
};

TEST_F(MainStatePictures, StepsFollowTheIndexPagesOrderAndStopAtTheEnds) {
  Select("Cats");
  // The order is read from the page rather than written down here, so the test holds whatever
  // order the index uses.
  const std::vector<std::string> order = IndexOrder();
  ASSERT_EQ(order.size(), 4u);
  const struct {
    // Shown is the place in the order after the step, counted from 0. With no picture yet, Next
    // begins at 0; a fourth Next reaches 3 and a fifth stays there. Previous at 0 stays as well.
    // The step still returns true at the ends, since a picture is shown.
    TPictureStep Step;
    int Shown;
  } steps[] = {{psNext, 0},     {psNext, 1},  {psNext, 2},     {psNext, 3}, {psNext, 3},
               {psPrevious, 2}, {psFirst, 0}, {psPrevious, 0}, {psLast, 3}};
  for (const auto& s : steps) {
    EXPECT_TRUE(FState.StepPicture(s.Step));
    const std::string name = order[static_cast<size_t>(s.Shown)];
    EXPECT_EQ(FState.PictureFile(), Folder() + name);
    EXPECT_EQ(FView.Shown(TPane::Picture), Folder() + name);
    // The status counts from 1: place 2 reads as 3 of 4.
    EXPECT_EQ(FView.Status[2],
              std::to_string(s.Shown + 1) + " of 4 \u2014 " + name + ", 640 x 480, 2 KB");
  }
  EXPECT_EQ(FView.Shown(TPane::FullScreen), "");  // the picture pane only
}

TEST_F(MainStatePictures, AClickedThumbnailIsWhereStepsStartAndFullScreenStepsOnItsOwn) {
  Select("Cats");
  const std::vector<std::string> order = IndexOrder();
  // True tells the index pane to cancel its own navigation, as the picture has gone to the picture
  // pane. This also sets the place from which the next step counts.
  EXPECT_TRUE(FState.BeforeIndexNavigate(Folder() + order[1]));
  EXPECT_EQ(FView.Status[2], "2 of 4 \u2014 " + order[1] + ", 640 x 480, 2 KB");
  // Full screen steps there alone; the picture pane catches up when it closes.
  EXPECT_TRUE(FState.StepPicture(psNext, true));
  EXPECT_EQ(FView.Shown(TPane::FullScreen), Folder() + order[2]);
  // The current picture moves on to place 2 while the picture pane still shows place 1.
  EXPECT_EQ(FState.PictureFile(), Folder() + order[2]);
  EXPECT_EQ(FView.Shown(TPane::Picture), Folder() + order[1]);
  // A web address shows nothing, and names nothing.
  FState.BeforeIndexNavigate("http://host/elsewhere.html");
  EXPECT_EQ(FView.Status[2], "");
}

TEST_F(MainStatePictures, TheNeighboursOfThePictureShownAreDecodedAhead) {
  Select("Cats");
  const std::vector<std::string> order = IndexOrder();
  // Puts the folder in front of the names and keeps their order, which the comparisons below
  // depend on.
  const auto paths = [this](std::initializer_list<std::string> names) {
    std::vector<std::string> result;
    for (const std::string& name : names) result.push_back(Folder() + name);
    return result;
  };
  // References, so that later comparisons see what the view holds after each step and not a copy
  // from the start.
  const auto& picture = FView.Prefetched[static_cast<int>(TPane::Picture)];
  const auto& fullScreen = FView.Prefetched[static_cast<int>(TPane::FullScreen)];
  FState.BeforeIndexNavigate(Folder() + order[1]);
  EXPECT_EQ(picture, paths({order[2], order[0]}));  // the next first
  FState.StepPicture(psLast);
  // At either end there is one neighbour: the last of four has place 2 before it, the first has
  // place 1 after it.
  EXPECT_EQ(picture, paths({order[2]}));
  FState.StepPicture(psFirst, true);
  EXPECT_EQ(fullScreen, paths({order[1]}));
  // Nothing of the project: nothing ahead.
  FState.ShowPicture("");
  EXPECT_TRUE(picture.empty());
}

TEST_F(MainStatePictures, APictureThatArrivesMovesTheCount) {
  Select("Cats");
  FState.StepPicture(psFirst);
  // Kept by name before the page is rebuilt, since its place may change.
  const std::string first = IndexOrder()[0];
  WriteBytes(Folder() + "new.jpg", "x");
  FState.SetChanged(true);
  FState.Tick();
  const std::vector<std::string> order = IndexOrder();
  // The new file may sort before or after the first picture, so the expected text is worked out:
  // place 0 gives 1 of 5, place 1 gives 2 of 5. The tick alone must update it, without a step.
  const auto at = std::find(order.begin(), order.end(), first) - order.begin();
  EXPECT_EQ(FView.Status[2],
            std::to_string(at + 1) + " of 5 \u2014 " + first + ", 640 x 480, 2 KB");
}

TEST_F(MainStatePictures, WithoutPicturesNothingIsShown) {
  EXPECT_FALSE(FState.StepPicture(psNext));  // no project shown
  Select("Empty");
  // Counted after the selection, which navigates on its own; the four steps must add nothing to
  // it.
  const size_t navigations = FView.Navigations.size();
  for (const TPictureStep step : {psNext, psPrevious, psFirst, psLast}) {
    EXPECT_FALSE(FState.StepPicture(step));
  }
  EXPECT_EQ(FView.Navigations.size(), navigations);
  // A picture of another project is not among this one's.
  Select("Cats");
  FState.StepPicture(psFirst);
  // The picture was shown for the other project, so it has no place in this one's order and gets
  // an empty text.
  Select("Empty");
  EXPECT_EQ(FState.PictureStatus(FState.PictureFile()), "");
}

}  // namespace
}  // namespace pictaro::test
