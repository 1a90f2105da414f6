/*
 * Drives the browser control inside a real Qt window and checks what it reports, what document it
 * builds, how often its loader decodes and which pixels end up on screen. The fixture writes
 * pictures and pages to a temporary folder, navigates to them and records each address the control
 * asks about. Pictures load in the background, so a case first calls ShowAll(), which paints and
 * then waits, before it looks at pixels or at final counters. The loader's counters add up over
 * the life of a control, so several cases take a reading first and compare with it later. The
 * sizes and pixel positions in the checks rest on the 400 by 300 window that MakeBrowser() makes.
 */
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QDropEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QThread>
#include <QToolTip>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gallery/Indexer.h"
#include "platform/gui/PageBuilder.h"
#include "platform/gui/TextWebBrowser.h"
#include "platform/gui/WebBrowser.h"
#include "tests/FileBytes.h"
#include "tests/TempDir.h"
#include "tests/gui/GuiTest.h"

namespace pictaro::gui {
namespace {

using test::ProcessUntil;
using test::WritePicture;

// A picture on the page shown: where it is in the document and its format.
struct PagePicture {
  // A picture takes up one character of the document, so a cursor set to this position stands
  // right before it.
  int Position = 0;
  QTextImageFormat Format;
};

// Holds the window, the control and the folders of one test. GoogleTest builds a new fixture for
// each test, so neither files nor recorded addresses carry over from one to the next.
class WebBrowserTest : public ::testing::Test {
 protected:
  // The order matters: widgets need the application object, WritePicture() needs the folder, and
  // the cache variable has to be in place before there is a control that could look for its cache.
  void SetUp() override {
    test::GuiApplication();
    std::filesystem::create_directory(FPictures);
    // Points the thumbnail cache into the test's own folder. With a cache left from an earlier
    // run, thumbnails could be reused and the decode counts below would no longer hold.
    setenv("XDG_CACHE_HOME", FCacheHome.c_str(), 1);
    MakeBrowser();
  }

  // A new control in a new window, in place of the one there was.
  void MakeBrowser() {
    // The new window is built first; the assignment then destroys the old one together with the
    // control in it. FBrowser dangles from here until it is set again two lines down.
    FHost = std::make_unique<QWidget>();
    FHost->resize(400, 300);
    FBrowser = CreateWebBrowser(FHost.get());
    // The handler reads FCancel when it is called, not when it is installed, so a test can switch
    // between refusing and allowing without setting it again. A refused address is recorded too.
    FBrowser->OnBeforeNavigate = [this](const std::string& url, bool& cancel) {
      FAsked.push_back(url);
      cancel = FCancel;
    };
    // Qt holds back the resize events of a hidden widget until it is shown, so the cases that
    // resize the window depend on this call.
    FHost->show();
  }

  // The cast to a reference throws std::bad_cast if the factory ever returns another kind of
  // browser, so the test fails there instead of going on with a wrong pointer.
  TPageView& View() { return *dynamic_cast<TTextWebBrowser&>(*FBrowser).View(); }
  // Fetched through the current control on each call, so after MakeBrowser() the counters are
  // those of the new loader and start from zero.
  TPictureLoader& Loader() { return View().Loader(); }

  // Writes the thumbnail page of the pictures folder and returns its path.
  std::string WriteIndex(int thumbSize = 64) {
    TIndexPageOptions options;
    options.IndexFile = FIndexFile;
    // The extensions are in capitals while the tests write names such as cat.png, so these cases
    // also depend on the match ignoring letter case.
    options.ImgExt = "GIF,JPG,JPEG,PNG,BMP";
    MakeIndexPage(FPictures + "/", thumbSize, options);
    return FIndexFile;
  }

  // Collects the pictures in document order by walking the blocks and their fragments. The
  // positions belong to the document as it is now; after a navigation or refresh the list has to
  // be fetched again.
  std::vector<PagePicture> Pictures() {
    std::vector<PagePicture> pictures;
    const QTextDocument* doc = View().document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isImageFormat()) continue;
        // Qt joins neighbouring characters of equal format into one fragment, so the same picture
        // several times in a row is one fragment. With position 5 and length 3 this gives entries
        // at 5, 6 and 7.
        for (int i = 0; i < fragment.length(); ++i)
          pictures.push_back({fragment.position() + i, fragment.charFormat().toImageFormat()});
      }
    }
    return pictures;
  }

  // Paints the pane and waits until every picture it asked for has arrived.
  void ShowAll() {
    // The grabbed image is dropped; what counts is the paint it forces, since painting is what
    // makes the pane ask for the pictures in view.
    View().viewport()->grab();
    // A failed ASSERT leaves just this helper, so after a timeout the calling test still runs on
    // and may report further failures.
    ASSERT_TRUE(ProcessUntil([this] { return Loader().Settled(); }));
  }

  // Looks the picture up by the name in its format, which is the key of the document's resource.
  // The result is a null pixmap if nothing there converts to one.
  QPixmap Shown(const PagePicture& picture) {
    return View()
        .document()
        ->resource(QTextDocument::ImageResource, QUrl(picture.Format.name()))
        .value<QPixmap>();
  }

  // The picture's box in the pane's coordinates.
  QRect Box(const PagePicture& picture) {
    QTextCursor cursor(View().document());
    cursor.setPosition(picture.Position);
    // cursorRect() answers in viewport coordinates and follows the scroll position, so the box can
    // be compared directly with a grab of the viewport.
    const QRect line = View().cursorRect(cursor);
    // The width and height of a thumbnail's format include the blank space around it, so the box
    // covers that space as well as the picture.
    const int width = static_cast<int>(picture.Format.width());
    const int height = static_cast<int>(picture.Format.height());
    return {line.left(), line.top(), width, height};
  }

  // Clicks the middle of the picture.
  void Click(const PagePicture& picture) {
    QTextCursor cursor(View().document());
    cursor.setPosition(picture.Position);
    const QRect line = View().cursorRect(cursor);
    // Measured up from the bottom of the line, where the picture stands, while Box() measures down
    // from its top.
    const QPoint middle(line.left() + static_cast<int>(picture.Format.width()) / 2,
                        line.bottom() - static_cast<int>(picture.Format.height()) / 2);
    // Press and release are delivered before this returns, so a test can check FAsked right away.
    // Nothing is scrolled here, so the picture has to lie in the visible part of the pane.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, middle);
  }

  bool Blank() { return View().document()->isEmpty(); }

  // Declared first because the paths below are built from it while the fixture is constructed, and
  // so it also outlives the window and its control.
  test::TempDir FDir;
  // The blank in the name means that each picture path has to be escaped in a page's links and
  // unescaped again when it is reported.
  const std::string FPictures = FDir / "My pictures";
  const std::string FIndexFile = FDir / "PicIdx.htm";
  const std::string FCacheHome = FDir / "cache";
  std::unique_ptr<QWidget> FHost;
  // Not owned here: the control goes away with FHost.
  TWebBrowser* FBrowser = nullptr;
  // The addresses handed to the handler, in order. It keeps growing until a test clears it, which
  // is why most checks are preceded by clear().
  std::vector<std::string> FAsked;
  bool FCancel = false;
};

TEST_F(WebBrowserTest, FillsItsParentAndKeepsTheSettings) {
  EXPECT_EQ(FBrowser->geometry(), FHost->rect());
  FHost->resize(520, 333);
  // No events are processed in between, so the control has to follow its parent during the resize
  // itself.
  EXPECT_EQ(FBrowser->geometry(), QRect(0, 0, 520, 333));

  FBrowser->SetAddressBar(false);
  FBrowser->SetSilent(true);
  EXPECT_FALSE(FBrowser->AddressBar());
  // MenuBar was not set here, so this shows that switching off the address bar leaves its
  // neighbour at the default.
  EXPECT_TRUE(FBrowser->MenuBar());
  EXPECT_TRUE(FBrowser->Silent());
}

TEST_F(WebBrowserTest, NavigateReportsTheTargetAndShowsIt) {
  WritePicture(FPictures + "/cat.png", 8, 8, Qt::red);
  const std::string index = WriteIndex();
  struct Case {
    std::string Text;
    std::string Reported;
    bool Blank;
  };
  const std::vector<Case> cases = {
      {index, index, false},
      {"about:blank", "about:blank", true},
      {"file://" + index, index, false},
      {"", "about:blank", true},
      {FPictures + "/cat.png", FPictures + "/cat.png", false},
      {"http://example.com/a.jpg", "http://example.com/a.jpg", true},
      {FDir / "gone.htm", FDir / "gone.htm", true},
      {FPictures, FPictures, true},
  };
  for (const Case& c : cases) {
    // The cases share one control. A blank case that follows a page or a picture therefore also
    // shows that the earlier content is removed.
    FAsked.clear();
    FBrowser->Navigate(c.Text);
    EXPECT_EQ(FAsked, std::vector<std::string>{c.Reported}) << c.Text;
    EXPECT_EQ(FBrowser->LocationUrl(), c.Reported) << c.Text;
    EXPECT_EQ(Blank(), c.Blank) << c.Text;
  }
}

TEST_F(WebBrowserTest, ThumbnailClickIsReportedAsPlainPathAndCancelKeepsThePage) {
  // In an address "#" would begin a fragment and "%" an escape, so this name comes back whole only
  // if the link is escaped when the page is written and unescaped when it is clicked.
  const std::string picture = FPictures + "/cat #1 100%.png";
  WritePicture(picture, 8, 8, Qt::red);
  const std::string index = WriteIndex();
  FBrowser->Navigate(index);
  ASSERT_EQ(Pictures().size(), 1u);

  // Navigating to the index was itself reported, so that entry has to go before the click is
  // checked.
  FAsked.clear();
  FCancel = true;
  Click(Pictures()[0]);
  EXPECT_EQ(FAsked, std::vector<std::string>{picture});
  EXPECT_EQ(FBrowser->LocationUrl(), index);
  EXPECT_EQ(Pictures().size(), 1u);

  // Not cancelled, the pane shows the picture.
  FCancel = false;
  Click(Pictures()[0]);
  EXPECT_EQ(FBrowser->LocationUrl(), picture);
  ASSERT_EQ(Pictures().size(), 1u);
  // The picture's own width of 8, not the 70 its thumbnail takes up, tells the picture apart from
  // the index page.
  EXPECT_EQ(Pictures()[0].Format.width(), 8);
}

TEST_F(WebBrowserTest, ThumbnailToolTipIsItsAlternativeText) {
  WritePicture(FPictures + "/cat.png", 8, 8, Qt::red);
  FBrowser->Navigate(WriteIndex());
  const QRect box = Box(Pictures().at(0));
  const QPoint middle(box.left() + box.width() / 2, box.bottom() - box.height() / 2);
  // The help event is sent straight to the viewport, so there is no wait for the hover delay. It
  // needs the point twice, relative to the viewport and on the screen.
  QHelpEvent help(QEvent::ToolTip, middle, View().viewport()->mapToGlobal(middle));
  QCoreApplication::sendEvent(View().viewport(), &help);
  EXPECT_TRUE(QToolTip::isVisible());
  // Only the start is compared; what stands between the brackets is left open.
  EXPECT_TRUE(QToolTip::text().startsWith(QLatin1String("cat.png (")))
      << QToolTip::text().toStdString();
  // The tool tip belongs to the whole application and would otherwise still be visible in the
  // tests that follow.
  QToolTip::hideText();
}

TEST_F(WebBrowserTest, WebAddressLinkIsReportedAsItselfAndNeverFetched) {
  const std::string page = FDir / "links.htm";
  // The page gives the picture a width and height, so it has a box that can be clicked although
  // its data is never loaded.
  test::WriteBytes(page,
                   "<html><body><a href=\"http://example.com/cat.jpg\">"
                   "<img src=\"http://example.com/cat.jpg\" width=40 height=40></a>"
                   "</body></html>");
  FBrowser->Navigate(page);
  ASSERT_EQ(Pictures().size(), 1u);
  ShowAll();
  // The picture was in view during the paint, so a count of zero means that its web address did
  // not even reach the decoder.
  EXPECT_EQ(Loader().DecodeRequests(), 0);

  FAsked.clear();
  FCancel = true;
  Click(Pictures()[0]);
  EXPECT_EQ(FAsked, std::vector<std::string>{"http://example.com/cat.jpg"});
  EXPECT_EQ(FBrowser->LocationUrl(), page);

  FCancel = false;
  Click(Pictures()[0]);
  EXPECT_EQ(FBrowser->LocationUrl(), "http://example.com/cat.jpg");
  EXPECT_TRUE(Blank());
}

TEST_F(WebBrowserTest, NavigateAndRefreshWorkAfterACancelledNavigation) {
  // Forty thumbnails of 70 by 68 pixels do not fit into the window, so the page can be scrolled.
  for (int i = 0; i < 40; ++i)
    WritePicture(FPictures + "/p" + std::to_string(i) + ".png", 16, 16, Qt::green);
  const std::string index = WriteIndex();
  FBrowser->Navigate(index);
  FCancel = true;
  // One navigation is refused by call and one by click. Neither may leave anything behind that
  // blocks the navigations further down.
  FBrowser->Navigate("about:blank");
  Click(Pictures()[0]);
  EXPECT_EQ(FBrowser->LocationUrl(), index);

  FCancel = false;
  FBrowser->Navigate(FPictures + "/p1.png");
  EXPECT_EQ(FBrowser->LocationUrl(), FPictures + "/p1.png");
  FBrowser->Navigate(index);
  ASSERT_EQ(Pictures().size(), 40u);

  // The page is rewritten with one more picture and refreshed where it was
  // scrolled to; a refresh is no navigation.
  QScrollBar* scroll = View().verticalScrollBar();
  // On a shorter page setValue(100) would be cut to the maximum, and the check after the refresh
  // would say nothing.
  ASSERT_GT(scroll->maximum(), 100);
  scroll->setValue(100);
  WritePicture(FPictures + "/p40.png", 16, 16, Qt::green);
  WriteIndex();
  FAsked.clear();
  FBrowser->Refresh();
  EXPECT_TRUE(FAsked.empty());
  EXPECT_EQ(Pictures().size(), 41u);
  EXPECT_EQ(scroll->value(), 100);
  EXPECT_EQ(FBrowser->LocationUrl(), index);

  // Navigated to again, the page starts at its top.
  FBrowser->Navigate(index);
  EXPECT_EQ(scroll->value(), 0);
}

TEST_F(WebBrowserTest, PictureFileIsShownAtItsOwnSizeWithScrollBars) {
  const std::string picture = FPictures + "/wide.png";
  // Wider and higher than the window, so that both scroll bars are needed.
  WritePicture(picture, 600, 450, Qt::red);
  FBrowser->Navigate(picture);
  const auto pictures = Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].Format.width(), 600);
  EXPECT_EQ(pictures[0].Format.height(), 450);
  ShowAll();
  const QPixmap shown = Shown(pictures[0]);
  EXPECT_EQ(shown.size(), QSize(600, 450));
  EXPECT_EQ(shown.toImage().pixelColor(300, 200), QColor(Qt::red));
  EXPECT_GT(View().horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(View().verticalScrollBar()->maximum(), 0);
}

TEST_F(WebBrowserTest, ThumbnailIsDecodedAtTheSizeItIsShown) {
  WritePicture(FPictures + "/large.jpg", 1600, 1200, Qt::blue, "JPEG");
  // Both sizes come from the same source file, so a thumbnail kept from the first round must not
  // be used for the second.
  for (const int thumbSize : {64, 100}) {
    FBrowser->Navigate(WriteIndex(thumbSize));
    ShowAll();
    const QImage shown = Shown(Pictures().at(0)).toImage();
    // The pixmap includes the space of 3 pixels left and right and 2 above and below: size 64
    // gives 70 by 68, and size 100 gives 106 by 104.
    EXPECT_EQ(shown.size(), QSize(thumbSize + 6, thumbSize + 4));
    // The corner lies in that space, which stays transparent so that the page shows through.
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0);
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // JPEG does not keep colours exactly, hence limits instead of an exact blue.
    EXPECT_LT(middle.red(), 20);
    EXPECT_GT(middle.blue(), 230);
  }
}

TEST_F(WebBrowserTest, FailedLoadsAreNotAskedForAgainUntilTheFileChanges) {
  WritePicture(FPictures + "/good.png", 32, 32, Qt::green);
  test::WriteBytes(FPictures + "/bad.jpg", "no picture here");
  FBrowser->Navigate(WriteIndex());
  ShowAll();
  // One request for each file; the broken one counts although it yields no picture.
  EXPECT_EQ(Loader().DecodeRequests(), 2);
  for (int i = 0; i < 3; ++i) ShowAll();
  FBrowser->Refresh();
  ShowAll();
  EXPECT_EQ(Loader().DecodeRequests(), 2);

  // The broken picture shows the mark, a white box with a frame.
  PagePicture bad;
  // A thumbnail links to its picture, so the link's end tells which entry is the broken one.
  for (const PagePicture& picture : Pictures())
    if (picture.Format.anchorHref().endsWith(QLatin1String("bad.jpg"))) bad = picture;
  const QImage mark = Shown(bad).toImage();
  EXPECT_EQ(mark.pixelColor(mark.width() - 10, mark.height() - 10), QColor(Qt::white));

  // A new version of the file is tried again.
  WritePicture(FPictures + "/bad.jpg", 40, 40, Qt::green, "JPEG");
  FBrowser->Refresh();
  ShowAll();
  // One more than before: the changed file is tried again, while good.png is still not asked for.
  EXPECT_EQ(Loader().DecodeRequests(), 3);
}

TEST_F(WebBrowserTest, ThumbnailsAreKeptForTheNextTimeThePageIsShown) {
  const std::vector<QColor> colours = {Qt::red, Qt::green, Qt::blue};
  for (std::size_t i = 0; i < colours.size(); ++i)
    WritePicture(FPictures + "/p" + std::to_string(i) + ".jpg", 800, 600, colours[i], "JPEG");
  test::WriteBytes(FPictures + "/broken.jpg", "no picture here");
  const std::string index = WriteIndex();
  FBrowser->Navigate(index);
  ShowAll();
  // Four files were opened, the three pictures and the broken one, whose failed attempt counts as
  // well.
  EXPECT_EQ(Loader().FilesDecoded(), 4);
  EXPECT_EQ(Loader().ThumbnailsReused(), 0);

  // The project opened again, in another control (the first one gone, which
  // writes what it has not written yet): every thumbnail comes from the cache,
  // and the broken picture is not read again.
  MakeBrowser();
  FBrowser->Navigate(index);
  ShowAll();
  // The new loader is asked for all four, opens none of the files and takes three thumbnails from
  // the cache. The broken picture is the fourth request and counts in neither of the other two
  // numbers.
  EXPECT_EQ(Loader().DecodeRequests(), 4);
  EXPECT_EQ(Loader().FilesDecoded(), 0);
  EXPECT_EQ(Loader().ThumbnailsReused(), 3);
  const QImage screen = View().viewport()->grab().toImage();
  for (const PagePicture& picture : Pictures()) {
    const QString name = QFileInfo(picture.Format.anchorHref()).fileName();
    if (!name.startsWith(QLatin1Char('p'))) continue;
    const QRect box = Box(picture);
    // The digit in the name is the index of the colour: p2.jpg gives 2 and so blue.
    const QColor expected = colours[name.mid(1, 1).toUInt()];
    const QColor shown = screen.pixelColor(box.center());
    // The differences of the three channels are added up, which leaves room for JPEG loss but not
    // for a mix-up of two of the colours.
    EXPECT_LT(std::abs(shown.red() - expected.red()) + std::abs(shown.green() - expected.green()) +
                  std::abs(shown.blue() - expected.blue()),
              40)
        << name.toStdString();
    // One pixel in from the left is still within the 3 pixels of space, so the white page shows
    // there.
    EXPECT_EQ(screen.pixelColor(box.left() + 1, box.center().y()), QColor(Qt::white));
  }
}

TEST_F(WebBrowserTest, FirstPicturesOfANewPageStartBeforeItIsPainted) {
  for (int i = 0; i < 40; ++i)
    WritePicture(FPictures + "/p" + std::to_string(i) + ".png", 16, 16, Qt::green);
  const std::string index = WriteIndex();
  FBrowser->Navigate(index);
  // Navigating alone starts as many pictures as the machine has threads, at most all forty of
  // them.
  const int threads = std::min(40, QThread::idealThreadCount());
  EXPECT_EQ(Loader().DecodeRequests(), threads);
  ShowAll();
  const int shown = Loader().DecodeRequests();
  EXPECT_GT(shown, threads);
  // Pictures below the visible part are not asked for, so the count stays under forty even after
  // painting.
  EXPECT_LT(shown, 40);

  // The same page read again asks for nothing before it is painted.
  FBrowser->Refresh();
  EXPECT_EQ(Loader().DecodeRequests(), shown);
}

TEST_F(WebBrowserTest, ThumbnailsKeepTheSpaceHspaceAndVspaceAskFor) {
  // The pictures are smaller than the thumbnail size of 64, and the pixel checks below find them
  // enlarged to fill it.
  for (const char* name : {"a.png", "b.png", "c.png"})
    WritePicture(FPictures + "/" + name, 30, 30, Qt::red);
  FBrowser->Navigate(WriteIndex());
  ShowAll();
  const auto pictures = Pictures();
  ASSERT_EQ(pictures.size(), 3u);
  for (const PagePicture& picture : pictures) {
    EXPECT_EQ(picture.Format.width(), 64 + 2 * 3);
    EXPECT_EQ(picture.Format.height(), 64 + 2 * 2);
  }
  const QRect first = Box(pictures[0]);
  const QRect second = Box(pictures[1]);
  // The boxes touch, so their left edges are one box width apart and the space between two
  // pictures is 3 + 3 pixels.
  EXPECT_EQ(second.left() - first.left(), 70);

  // On screen: page background in the space, the picture inside it.
  const QImage screen = View().viewport()->grab().toImage();
  const QColor background = screen.pixelColor(first.left() + 1, first.top() + 30);
  EXPECT_EQ(background, QColor(Qt::white));
  // QRect::right() is the last column, left + 69. The picture takes columns 3 to 66, so right - 1
  // (68) is space and right - 3 (66) is the picture's last column.
  EXPECT_EQ(screen.pixelColor(first.right() - 1, first.top() + 30), QColor(Qt::white));
  EXPECT_EQ(screen.pixelColor(first.left() + 3, first.top() + 30), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(first.right() - 3, first.top() + 30), QColor(Qt::red));
  EXPECT_EQ(screen.pixelColor(first.left() + 30, first.top()), QColor(Qt::white));
  EXPECT_EQ(screen.pixelColor(first.left() + 30, first.top() + 2), QColor(Qt::red));
}

TEST_F(WebBrowserTest, AnimatedPictureChangesFrames) {
  const std::string picture = FPictures + "/blink.gif";
  test::WriteBlinkingGif(picture, 20, 20);
  FBrowser->Navigate(picture);
  ShowAll();
  // This copy stays usable while the animation runs, because each frame is found under the same
  // resource name.
  const PagePicture shown = Pictures().at(0);
  EXPECT_EQ(shown.Format.width(), 20);
  bool red = false;
  bool blue = false;
  // One poll sees one frame, so the flags remember the colours until both have turned up.
  EXPECT_TRUE(ProcessUntil([&] {
    const QColor colour = Shown(shown).toImage().pixelColor(10, 10);
    red = red || colour == QColor(Qt::red);
    blue = blue || colour == QColor(Qt::blue);
    return red && blue;
  }));
}

TEST_F(WebBrowserTest, DropsNavigateOnlyWhenTheControlIsADropTarget) {
  const std::string picture = FPictures + "/cat.png";
  WritePicture(picture, 8, 8, Qt::red);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(picture))});
  // The drop is sent even if the enter event was refused, so a control that is no drop target has
  // to ignore both. The return value tells whether the enter event was accepted.
  const auto drop = [&] {
    const QPoint point(10, 10);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(View().viewport(), &enter);
    QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(View().viewport(), &dropped);
    return enter.isAccepted();
  };

  FBrowser->SetRegisterAsDropTarget(false);
  EXPECT_FALSE(drop());
  EXPECT_TRUE(FAsked.empty());
  EXPECT_EQ(FBrowser->LocationUrl(), "about:blank");

  FBrowser->SetRegisterAsDropTarget(true);
  EXPECT_TRUE(drop());
  EXPECT_EQ(FAsked, std::vector<std::string>{picture});
  EXPECT_EQ(FBrowser->LocationUrl(), picture);
}

TEST(ViewerBox, APictureLargerThanTheRoomIsScaledDownWithItsProportionsOnlyWhenFitting) {
  // The smaller of the two ratios decides. For 4000 by 3000 in 1280 by 800 they are 0.32 and
  // 0.2667, so the height becomes 800 and the width 1066.67, cut to 1066. For 100000 by 10 the
  // height would be 0.128, and a side does not go below 1.
  const struct {
    QSize Own, Room;
    bool Fit;
    QSize Box;
  } cases[] = {
      {{4000, 3000}, {1280, 800}, true, {1066, 800}},
      {{3000, 4000}, {1280, 800}, true, {600, 800}},
      {{4000, 1000}, {1280, 800}, true, {1280, 320}},
      {{640, 480}, {1280, 800}, true, {640, 480}},  // never scaled up
      {{4000, 3000}, {1280, 800}, false, {4000, 3000}},
      {{4000, 3000}, {0, 0}, true, {4000, 3000}},  // no room known yet
      {{}, {1280, 800}, true, {24, 24}},           // no picture: the broken mark's box
      {{100000, 10}, {1280, 800}, true, {1280, 1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewerBox(c.Own, c.Room, c.Fit), c.Box)
        << c.Own.width() << "x" << c.Own.height() << (c.Fit ? " fit" : "");
  }
}

TEST_F(WebBrowserTest, TheViewerCentresAPictureOnBlackAndFitsALargeOne) {
  const std::string picture = FPictures + "/wide.png";
  WritePicture(picture, 800, 600, Qt::red);
  FBrowser->SetPictureViewer(true);
  FBrowser->Navigate(picture);
  ShowAll();
  const QSize room = View().maximumViewportSize();
  // The sizes expected below are worked out from this room: 800 by 600 halves to exactly 400 by
  // 300, which leaves no reason for scroll bars.
  ASSERT_EQ(room, QSize(400, 300));
  auto pictures = Pictures();
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(Box(pictures[0]).size(), QSize(400, 300));
  EXPECT_EQ(Shown(pictures[0]).size(), QSize(400, 300));  // decoded at the size shown
  EXPECT_EQ(View().verticalScrollBar()->maximum(), 0);

  // At its own size: larger than the control, so scroll bars.
  FBrowser->SetFitPictures(false);
  ShowAll();
  pictures = Pictures();
  EXPECT_EQ(Box(pictures[0]).size(), QSize(800, 600));
  EXPECT_GT(View().verticalScrollBar()->maximum(), 0);

  // A small picture stands in the middle, black around it.
  const std::string small = FPictures + "/small.png";
  WritePicture(small, 100, 50, Qt::green);
  FBrowser->SetFitPictures(true);
  FBrowser->Navigate(small);
  ShowAll();
  const QImage shown = View().viewport()->grab().toImage();
  // 100 by 50 centred in 400 by 300 covers columns 150 to 249 and rows 125 to 174. That puts 160
  // inside and 140 outside on the middle row.
  EXPECT_EQ(shown.pixelColor(200, 150), QColor(Qt::green));
  EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(200, 290), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(140, 150), QColor(Qt::black));
  EXPECT_EQ(shown.pixelColor(160, 150), QColor(Qt::green));

  // A resized viewer fits the picture anew.
  FBrowser->SetFitPictures(true);
  FBrowser->Navigate(picture);
  FHost->resize(200, 300);
  ShowAll();
  // The ratios are now 200/800 and 300/600; the smaller, 0.25, gives 200 by 150.
  EXPECT_EQ(Box(Pictures().at(0)).size(), QSize(200, 150));
}

TEST_F(WebBrowserTest, APaneShowsAPictureAsBeforeOnWhite) {
  const std::string small = FPictures + "/small.png";
  WritePicture(small, 100, 50, Qt::green);
  FBrowser->Navigate(small);
  ShowAll();
  const QImage shown = View().viewport()->grab().toImage();
  // The viewer shows the same picture in green at this point; here it is not centred and the page
  // around it is white.
  EXPECT_EQ(shown.pixelColor(200, 150), QColor(Qt::white));
}

TEST_F(WebBrowserTest, APictureDecodedAheadIsShownWithoutADecodeOfItsOwnAndKeptForAStepBack) {
  const std::string red = FPictures + "/red.png", blue = FPictures + "/blue.png";
  WritePicture(red, 300, 200, Qt::red);
  WritePicture(blue, 300, 200, Qt::blue);
  FBrowser->Navigate(red);
  ShowAll();
  // Of the three, one is a picture, one does not exist and one is a page.
  FBrowser->Prefetch({blue, FPictures + "/missing.png", FIndexFile});
  ASSERT_TRUE(ProcessUntil([this] { return Loader().PrefetchIdle(); }));
  EXPECT_EQ(Loader().PrefetchDecodes(), 1);  // what is no picture file is not wished for
  // Decodes made ahead are counted apart, so this number must stay the same as long as the page
  // finds its pictures ready.
  const int decodes = Loader().DecodeRequests();

  FBrowser->Navigate(blue);
  ShowAll();
  EXPECT_EQ(Shown(Pictures().at(0)).toImage().pixelColor(150, 100), QColor(Qt::blue));
  // And back: the picture shown before was kept.
  FBrowser->Navigate(red);
  ShowAll();
  EXPECT_EQ(Shown(Pictures().at(0)).toImage().pixelColor(150, 100), QColor(Qt::red));
  EXPECT_EQ(Loader().DecodeRequests(), decodes);

  // A file changed since it was decoded ahead is decoded anew.
  FBrowser->Prefetch({blue});
  ASSERT_TRUE(ProcessUntil([this] { return Loader().PrefetchIdle(); }));
  // The new file has the same dimensions and may even have the same length, so its time has to
  // differ for the change to be noticed.
  QThread::msleep(10);
  WritePicture(blue, 300, 200, Qt::green);
  FBrowser->Navigate(blue);
  ShowAll();
  EXPECT_EQ(Shown(Pictures().at(0)).toImage().pixelColor(150, 100), QColor(Qt::green));
  EXPECT_EQ(Loader().DecodeRequests(), decodes + 1);
}

TEST_F(WebBrowserTest, ThePageWaitsForAPictureBeingDecodedAheadInsteadOfDecodingItAgain) {
  const std::string red = FPictures + "/red.png", blue = FPictures + "/blue.png";
  WritePicture(red, 300, 200, Qt::red);
  // Large, so that decoding takes long enough for the navigation to arrive while it is still
  // running.
  WritePicture(blue, 2000, 1500, Qt::blue);
  FBrowser->Navigate(red);
  ShowAll();
  const int decodes = Loader().DecodeRequests();
  FBrowser->Prefetch({blue});
  FBrowser->Navigate(blue);  // at once, while it is being decoded ahead
  ShowAll();
  EXPECT_TRUE(Loader().PrefetchIdle());
  EXPECT_EQ(Shown(Pictures().at(0)).toImage().pixelColor(1000, 700), QColor(Qt::blue));
  // No request was added, so the picture on the page is the one that was being decoded ahead.
  EXPECT_EQ(Loader().DecodeRequests(), decodes);
}

TEST_F(WebBrowserTest, ALocalPictureIsDraggedOutAsItsFileAddress) {
  WritePicture(FPictures + "/cat.png", 40, 40, Qt::red);
  FBrowser->Navigate(WriteIndex());
  ShowAll();
  const PagePicture thumbnail = Pictures().at(0);
  const QRect box = Box(thumbnail);
  const auto data = View().PictureDragData(box.center());
  ASSERT_TRUE(data);
  EXPECT_EQ(data->urls(),
            QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(FPictures + "/cat.png"))});
  // The page holds a single thumbnail, so 100 pixels beyond its corner there is nothing to drag
  // and the result is null.
  EXPECT_FALSE(View().PictureDragData(box.bottomRight() + QPoint(100, 100)));

  // The shown picture too.
  FBrowser->Navigate(FPictures + "/cat.png");
  ShowAll();
  const auto shown = View().PictureDragData(Box(Pictures().at(0)).center());
  ASSERT_TRUE(shown);
  // The address carries the folder's blank in escaped form; toLocalFile() turns it back into the
  // plain path.
  EXPECT_EQ(shown->urls().at(0).toLocalFile().toStdString(), FPictures + "/cat.png");
}

}  // namespace
}  // namespace pictaro::gui
