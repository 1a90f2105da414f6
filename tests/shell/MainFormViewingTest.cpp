// Looking at pictures in the main window: keys in the picture pane and full
// screen, the status bar naming the picture, and a window that fits the screen
// and keeps its place.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <vector>

#include "platform/Files.h"
#include "platform/gui/WebBrowser.h"
#include "shell/core/WindowPlacement.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/MainFormFixture.h"

namespace pictaro {
namespace {

// Works on a project named "Holidays" and takes the expected order of its pictures from the index
// page itself, so the tests do not depend on how the page sorts them.
class MainFormViewing : public MainForm {
 protected:
  // The pictures on the index page, in its order.
  std::vector<std::string> IndexOrder() const {
    // Each name stands at the start of an alt text and ends before " (", so alt="picture3.jpg
    // (..." gives picture3.jpg. Skipping the five characters of alt=" also moves the next search
    // past the current match. A name that itself contained " (" would be cut short.
    const std::string page = ReadBytes(Program("PicIdx.htm"));
    std::vector<std::string> names;
    for (size_t at = page.find("alt=\""); at != std::string::npos; at = page.find("alt=\"", at)) {
      at += 5;
      names.push_back(page.substr(at, page.find(" (", at) - at));
    }
    return names;
  }
  std::string Picture(const std::string& name) const {
    return Program("Projects/Holidays/" + name);
  }
  // The browser hands its keyboard focus to an inner widget, so keys are sent there and focus is
  // checked there.
  static QWidget* Keys(gui::TWebBrowser* browser) { return browser->focusProxy(); }
  static void Press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(widget, key, modifiers);
  }
};

TEST_F(MainFormViewing, ThePicturePanesKeysStepThroughThePicturesInTheIndexPagesOrder) {
  MakeProject("Holidays", "http://host/holidays/");
  WritePictures(Program("Projects/Holidays"), 12);
  auto form = Start();
  form->show();
  QApplication::setActiveWindow(form);
  Select(*form, "Holidays");
  const std::vector<std::string> order = IndexOrder();
  // The steps below use positions up to 11, so a shorter list must stop the test here.
  ASSERT_EQ(order.size(), 12u);

  // A thumbnail clicked: the picture pane shows it and takes the keys.
  form->IndexBrowser()->Navigate(Picture(order[3]));
  EXPECT_TRUE(Keys(form->PictureBrowser())->hasFocus());
  // Each row depends on the one before. From position 3 the keys lead to 4, 5, 4 and 3; End goes
  // to 11, where Right stays, and Home to 0, where Left stays: there is no wrapping around.
  const struct {
    Qt::Key Key;
    int Shown;
  } steps[] = {{Qt::Key_Right, 4}, {Qt::Key_PageDown, 5}, {Qt::Key_Left, 4}, {Qt::Key_PageUp, 3},
               {Qt::Key_End, 11},  {Qt::Key_Right, 11},   {Qt::Key_Home, 0}, {Qt::Key_Left, 0}};
  for (const auto& s : steps) {
    Press(Keys(form->PictureBrowser()), s.Key);
    const std::string name = order[static_cast<size_t>(s.Shown)];
    EXPECT_EQ(form->PictureBrowser()->LocationUrl(), Picture(name)) << s.Key;
    const std::string status = form->StatusText(2);
    // The text counts from 1, so position 4 reads "5 of 12". Only the part before the picture's
    // size is compared.
    EXPECT_EQ(status.substr(0, status.find(", 640 x 480, ")),
              std::to_string(s.Shown + 1) + " of 12 \u2014 " + name)
        << s.Key;
  }
  // With a modifier the keys are the pane's own again.
  Press(Keys(form->PictureBrowser()), Qt::Key_Right, Qt::ShiftModifier);
  // The last step left the first picture showing, and Shift with Right must not move on from it.
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), Picture(order[0]));
  test::ProcessUntil([] { return false; }, std::chrono::milliseconds(300));
  test::Screenshot(*form, "picture-pane-steps");
}

// The third label of the status bar is hidden while it has no text, so both its visibility and its
// text are checked.
TEST_F(MainFormViewing, TheStatusBarNamesThePictureOnlyWhileOneIsShown) {
  MakeProject("Holidays", "http://host/holidays/");
  WritePictures(Program("Projects/Holidays"), 2);
  auto form = Start();
  form->show();
  auto* panel = form->findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>().at(2);
  EXPECT_FALSE(panel->isVisible());
  Select(*form, "Holidays");
  // The second of two pictures in the page's order, hence "2 of 2".
  form->IndexBrowser()->Navigate(Picture(IndexOrder()[1]));
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(form->StatusText(2).substr(0, 6), "2 of 2");
  EXPECT_NE(form->StatusText(2).find(", 640 x 480, "), std::string::npos);
  // A link to elsewhere: a blank pane, nothing named.
  form->IndexBrowser()->Navigate("http://host/elsewhere.html");
  EXPECT_EQ(form->StatusText(2), "");
  EXPECT_FALSE(panel->isVisible());
}

// The viewer blocks the test until it closes, so the callback notes what it sees and the checks
// follow afterwards.
TEST_F(MainFormViewing, FullScreenFitsThePictureStepsWithTheKeysAndShowsItOneToOne) {
  MakeProject("Holidays", "http://host/holidays/");
  WritePictures(Program("Projects/Holidays"), 4);
  auto form = Start();
  form->show();
  Select(*form, "Holidays");
  const std::vector<std::string> order = IndexOrder();
  form->IndexBrowser()->Navigate(Picture(order[0]));

  bool fitted = false, oneToOne = false, fittedAgain = false;
  std::string stepped;
  test::WhenModalShown([&](QWidget*) {
    FZoom->resize(400, 300);  // smaller than the pictures (640 x 480)
    gui::TWebBrowser* browser = FZoom->Browser();
    test::ProcessUntil([] { return false; }, std::chrono::milliseconds(200));
    // Read before any key is pressed, so fitting must be the state in which the viewer opens.
    fitted = browser->PictureViewer() && browser->FitPictures();
    test::Screenshot(*FZoom, "full-screen-fitted");
    Press(Keys(browser), Qt::Key_Right);
    stepped = browser->LocationUrl();
    // The same key switches both ways: the first press shows the picture at its own size, the
    // second fits it again.
    Press(Keys(browser), Qt::Key_1);
    oneToOne = !browser->FitPictures();
    Press(Keys(browser), Qt::Key_1);
    fittedAgain = browser->FitPictures();
    // Closes the viewer; without it Viewfullscreen1Click would not return.
    Press(Keys(browser), Qt::Key_Escape);
  });
  form->Viewfullscreen1Click();
  EXPECT_FALSE(FZoom->isVisible());
  EXPECT_TRUE(fitted);
  EXPECT_EQ(stepped, Picture(order[1]));
  EXPECT_TRUE(oneToOne);
  EXPECT_TRUE(fittedAgain);
  // The picture pane followed the step.
  EXPECT_EQ(form->PictureBrowser()->LocationUrl(), Picture(order[1]));
}

// The first window has no settings file, so its place must be the one FirstPlace works out for
// this screen, and no smaller than the designed size.
TEST_F(MainFormViewing, TheFirstStartFitsTheScreenAndTheNextStartsKeepThePlace) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  auto form = Start();
  const TRect first = FirstPlace({screen.x(), screen.y(), screen.width(), screen.height()},
                                 TMainForm::DesignedWidth, TMainForm::DesignedHeight);
  EXPECT_EQ(form->geometry(), QRect(first.Left, first.Top, first.Width, first.Height));
  EXPECT_GE(form->width(), TMainForm::DesignedWidth);
  EXPECT_GE(form->height(), TMainForm::DesignedHeight);

  form->show();
  // Place, size and list width are all changed from the first start, so finding them again can
  // only come from the file.
  form->setGeometry(screen.x() + 10, screen.y() + 20, 600, 420);
  form->ListView1->setFixedWidth(140);
  form->close();
  const std::string settings = ReadBytes(Program("pictaro.ini"));
  // The window's section has to follow the general settings in the file.
  EXPECT_LT(settings.find("ModernWeb="), settings.find("[Window]"));
  EXPECT_NE(settings.find("Width=600\r\nHeight=420\r\nMaximized=0\r\nListWidth=140\r\n"),
            std::string::npos)
      << settings;

  // The first window is destroyed before the second is built. The program folder stays, so the
  // second start reads the file just written; Start also renews the pointers to the viewer and the
  // dialog.
  FForm.reset();
  form = Start();
  EXPECT_EQ(form->geometry(), QRect(screen.x() + 10, screen.y() + 20, 600, 420));
  EXPECT_EQ(form->ListView1->width(), 140);
}

// The kept corner at 9000, -9000 lies off the screen, and the list is far wider than the window's
// 640. The place must be corrected without losing the maximised state.
TEST_F(MainFormViewing, AKeptPlaceOffTheScreensComesBackOntoOneAndMaximisedStaysSo) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  WriteBytes(Program("pictaro.ini"),
             "[Window]\r\nLeft=9000\r\nTop=-9000\r\nWidth=640\r\nHeight=400\r\nMaximized=1\r\n"
             "ListWidth=100000\r\n");
  auto form = Start();
  // Either rectangle may show the correction: the one the window returns to, or the one it has
  // now.
  EXPECT_TRUE(screen.contains(form->normalGeometry()) || screen.contains(form->geometry()))
      << form->geometry().x() << "," << form->geometry().y();
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  // The kept 100000 must be cut down, or the list would leave no room for the panes beside it.
  EXPECT_LT(form->ListView1->width(), 640);
}

}  // namespace
}  // namespace pictaro
