// The banner with the tests' own ad library, whose results each test chooses,
// and with the ad library stand-in. Runs on Qt's offscreen platform.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdImage.h"
#include "platform/gui/Application.h"
#include "tests/GuiAnswers.h"
#include "tests/QtApp.h"
#include "tests/TempDir.h"
#include "tests/ads/AdvertRecorder.h"

extern "C" __attribute__((visibility("default"))) pictaro::test::AdvertRecorder*
TestAdvertRecorder() {
  // Never destroyed: a library still loaded at exit may record its unloading.
  static auto* recorder = new pictaro::test::AdvertRecorder;
  return recorder;
}

namespace pictaro {
namespace {

using namespace std::chrono_literals;
using Calls = std::vector<std::string>;
using enum TAdImageSize;
using enum TAdOption;

const testing::Environment* const qtEnvironment =
    testing::AddGlobalTestEnvironment(new test::QtAppEnvironment<QApplication>);

using test::ProcessQueued;
using test::ProcessUntil;

bool OnMainThread() { return QThread::currentThread() == qApp->thread(); }

const std::string FakeFolder = TEST_ADVERT_DIR;
const std::string IncompleteFolder = TEST_ADVERT_INCOMPLETE_DIR;
const std::string StandInFolder = ADVERT_DLL_DIR;

bool IsLoaded(const std::string& folder) {
  void* handle = dlopen((folder + "/advert.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

struct Invalidations {
  int OnMain = 0;
  int Elsewhere = 0;  // on any other thread
};

// A banner that notes each repaint request and the thread it came on.
class RecordingAdImage : public TAdImage {
 public:
  RecordingAdImage(QWidget* parent, Invalidations& counts) : TAdImage(parent), FCounts(counts) {}

 protected:
  void Invalidate() override {
    ++(OnMainThread() ? FCounts.OnMain : FCounts.Elsewhere);
    TAdImage::Invalidate();
  }

 private:
  Invalidations& FCounts;
};

class AdImageTest : public testing::Test {
 protected:
  void SetUp() override { Recorder().Reset(); }
  void TearDown() override {
    FImage.reset();
    FWindow.reset();
  }

  static test::AdvertRecorder& Recorder() { return *TestAdvertRecorder(); }

  // A banner in a shown window, reading the library from folder.
  RecordingAdImage& Banner(const std::string& folder = FakeFolder) {
    FWindow = std::make_unique<QWidget>();
    FWindow->resize(552, 100);
    FImage = std::make_unique<RecordingAdImage>(FWindow.get(), FInvalidations);
    FInvalidations = {};
    FImage->SetProgramFolder(folder);
    FWindow->show();
    EXPECT_TRUE(ProcessUntil([&] { return FWindow->windowHandle()->isExposed(); }));
    ProcessQueued();
    return *FImage;
  }

  void Destroy() { FImage.reset(); }

  test::GuiAnswers FAnswers;
  Invalidations FInvalidations;
  std::unique_ptr<QWidget> FWindow;
  std::unique_ptr<RecordingAdImage> FImage;
};

void Click(QWidget& widget, QEvent::Type pressType = QEvent::MouseButtonPress,
           QPointF releaseAt = {10, 10}, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent press(pressType, QPointF(10, 10), widget.mapToGlobal(QPointF(10, 10)), button, button,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, releaseAt, widget.mapToGlobal(releaseAt), button,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

TEST_F(AdImageTest, ConstructedAsTheLargeBannerWithItsDefaults) {
  TAdImage image;
  EXPECT_EQ(image.Size(), ADS468x60);
  EXPECT_EQ(image.size(), QSize(468, 60));
  EXPECT_TRUE(image.AutoLoad());
  EXPECT_EQ(image.ProgramID(), 0);
  EXPECT_EQ(image.OptionMask(), 0u);
  EXPECT_EQ(image.MinimumAdDisplayTime(), 0);
  EXPECT_EQ(image.BandwidthThrottle(), 2147483647);
  EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);
  EXPECT_FALSE(image.NetworkIsUp());
  EXPECT_FALSE(image.LibraryLoaded());
  EXPECT_TRUE(Recorder().TakeCalls().empty());
}

TEST_F(AdImageTest, BoundsSnapToTheTwelveSizes) {
  struct Case {
    int Width;
    int Height;
    TAdImageSize Size;
    QSize Pixels;
  };
  const Case cases[] = {
      {500, 100, ADS468x60, {468, 60}},   {100, 100, ADS88x31, {88, 31}},
      {130, 200, ADS120x240, {120, 240}}, {130, 100, ADS120x90, {120, 90}},
      {130, 60, ADS120x60, {120, 60}},    {130, 130, ADS125x125, {125, 125}},
      {50, 10, ads50x200, {50, 200}},     {70, 500, ads70x70, {70, 70}},
      {150, 150, ads150x40, {150, 40}},   {240, 60, ADS234x60, {234, 60}},
      {300, 300, ads300x50, {300, 50}},   {400, 20, ADS392x72, {392, 72}},
  };
  RecordingAdImage& image = Banner();
  for (const Case& c : cases) {
    image.SetBounds(7, 3, c.Width, c.Height);
    EXPECT_EQ(image.Size(), c.Size) << c.Width << "x" << c.Height;
    EXPECT_EQ(image.geometry(), QRect(QPoint(7, 3), c.Pixels)) << c.Width << "x" << c.Height;
  }
  // A plain resize from outside snaps as well; the size writer keeps the corner.
  image.resize(100, 100);
  EXPECT_EQ(image.Size(), ADS88x31);
  EXPECT_EQ(image.size(), QSize(88, 31));
  image.SetSize(ADS120x240);
  EXPECT_EQ(image.geometry(), QRect(7, 3, 120, 240));
  // A hidden banner snaps at once too.
  TAdImage hidden;
  hidden.SetBounds(1, 2, 130, 200);
  EXPECT_EQ(hidden.geometry(), QRect(1, 2, 120, 240));
}

// Start-up goes through its calls in order and stops at the first that fails;
// the banner is repainted at once unless "_Startup" itself failed.
TEST_F(AdImageTest, StartStopsAtTheFirstFailedCall) {
  const Calls sequence = {"_Startup program=51 size=1 options=5",
                          "_SetCallback",
                          "_SetNetworkCallback",
                          "_SetAdRecordedCallback",
                          "_SetBandwidthThrottle 2147483647",
                          "_SetMinimumAdDisplayTime 0"};
  const std::string repaint = "_Paint 468x60 at 0,0";
  struct Case {
    size_t Failing;  // index into sequence; sequence.size() for none
    std::int32_t Result;
  };
  std::vector<Case> cases;
  for (size_t failing = 0; failing <= sequence.size(); ++failing) cases.push_back({failing, 0});
  cases.push_back({1, 0x10000});     // only the low 16 bits count
  cases.push_back({4, 0x7fff0000});  // the same for a setting
  cases.push_back({sequence.size(), 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Failing < sequence.size() ? sequence[c.Failing] : "none");
    Recorder().Reset();
    if (c.Failing < sequence.size()) {
      const std::string name = sequence[c.Failing].substr(0, sequence[c.Failing].find(' '));
      Recorder().Results[name] = c.Result;
    }
    Recorder().Results["_Paint"] = 0x12340000;  // results of painting are not looked at
    RecordingAdImage& image = Banner();
    image.SetProgramID(51);
    image.SetOptions({adoNoConnect, adoDelayedStartup});
    image.Loaded();
    const bool started = c.Failing > 0;
    Calls expected(sequence.begin(), sequence.begin() + std::min(c.Failing + 1, sequence.size()));
    if (started) expected.push_back(repaint);
    // The repaint happened during the start itself, before any event was processed.
    EXPECT_EQ(Recorder().TakeCalls(), expected);
    EXPECT_EQ(image.Started(), started);
    Destroy();
    EXPECT_EQ(Recorder().TakeCalls(), started ? (Calls{"_Shutdown", "unload"}) : Calls{"unload"});
    EXPECT_FALSE(IsLoaded(FakeFolder));
  }
  // All calls succeeding: Start says so.
  Recorder().Reset();
  EXPECT_TRUE(Banner().Start());
  EXPECT_TRUE(FAnswers.Errors.empty());
}

TEST_F(AdImageTest, AStartedBannerTalksToTheLibraryAfterAFailedSetting) {
  Recorder().Results["_SetAdRecordedCallback"] = 0;
  RecordingAdImage& image = Banner();
  EXPECT_FALSE(image.Start());
  EXPECT_TRUE(image.Started());
  Recorder().TakeCalls();
  image.SetBandwidthThrottle(1000);
  image.SetMinimumAdDisplayTime(5);
  image.SetNetworkIsUp(true);
  image.SetNetworkIsUp(false);
  Recorder().ConnectState = 1;
  EXPECT_TRUE(image.NetworkIsUp());
  EXPECT_EQ(Recorder().TakeCalls(),
            (Calls{"_SetBandwidthThrottle 1000", "_SetMinimumAdDisplayTime 5",
                   "_SetNetworkState 65535", "_SetNetworkState 0", "_IsConnectOkay"}));
  EXPECT_EQ(image.BandwidthThrottle(), 1000);
  EXPECT_EQ(image.MinimumAdDisplayTime(), 5);
  Destroy();
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"_Shutdown", "unload"}));
}

TEST_F(AdImageTest, NetworkIsUpWhenTheLibraryAnswersAndSaysSo) {
  struct Case {
    std::int32_t Result;
    std::int32_t State;
    bool Up;
  };
  const Case cases[] = {{1, 0, false}, {1, 1, true},        {1, -1, true},
                        {0, 1, false}, {0x10000, 1, false}, {0x10001, 7, true}};
  RecordingAdImage& image = Banner();
  ASSERT_TRUE(image.Start());
  for (const Case& c : cases) {
    Recorder().Results["_IsConnectOkay"] = c.Result;
    Recorder().ConnectState = c.State;
    EXPECT_EQ(image.NetworkIsUp(), c.Up) << c.Result << " " << c.State;
  }
}

// A library whose start-up failed is still asked to paint and told of clicks,
// and nothing else.
TEST_F(AdImageTest, AFailedStartupLeavesPaintingAndClicks) {
  Recorder().Results["_Startup"] = 0;
  RecordingAdImage& image = Banner();
  EXPECT_FALSE(image.Start());
  EXPECT_FALSE(image.Started());
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"_Startup program=0 size=1 options=0"}));
  image.SetBandwidthThrottle(1);
  image.SetMinimumAdDisplayTime(1);
  image.SetNetworkIsUp(true);
  EXPECT_FALSE(image.NetworkIsUp());
  image.repaint();
  Click(image);
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"_Paint 468x60 at 0,0", "_OnClick"}));
  Destroy();
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"unload"}));
}

// Without AutoLoad nothing is loaded: settings stay in the banner, which shows
// its placeholder, until Start hands them over.
TEST_F(AdImageTest, NothingReachesALibraryBeforeStart) {
  RecordingAdImage& image = Banner();
  image.SetAutoLoad(false);
  image.SetBandwidthThrottle(77);
  image.SetMinimumAdDisplayTime(9);
  image.SetNetworkIsUp(false);
  EXPECT_FALSE(image.NetworkIsUp());
  image.Loaded();
  EXPECT_FALSE(image.LibraryLoaded());
  EXPECT_FALSE(IsLoaded(FakeFolder));

  const QImage placeholder = image.grab().toImage();
  const QColor face = image.palette().color(QPalette::Button);
  EXPECT_EQ(placeholder.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(placeholder.pixelColor(467, 59), QColor(Qt::black));
  EXPECT_EQ(placeholder.pixelColor(200, 30), face);
  // Dashes: the top edge has gaps.
  int gaps = 0;
  for (int x = 0; x < 468; ++x) gaps += placeholder.pixelColor(x, 0) == face;
  EXPECT_GT(gaps, 50);

  Click(image);  // no library, no call
  EXPECT_TRUE(Recorder().TakeCalls().empty());
  EXPECT_TRUE(image.Start());
  const Calls calls = Recorder().TakeCalls();
  ASSERT_EQ(calls.size(), 7u);
  EXPECT_EQ(calls[4], "_SetBandwidthThrottle 77");
  EXPECT_EQ(calls[5], "_SetMinimumAdDisplayTime 9");
}

TEST_F(AdImageTest, StartUpGetsTheOptionsAsAMaskAndTheSize) {
  struct Case {
    TAdOptionSet Options;
    TAdImageSize Size;
    std::string Call;
    TAdOptionSet ReadBack;
  };
  const Case cases[] = {
      {{adoAll},
       ADS468x60,
       "_Startup program=51 size=1 options=4294967295",
       {adoNoConnect, adoNoDialOnDemand, adoDelayedStartup, adoAll}},
      {{adoNoConnect, adoDelayedStartup},
       ADS88x31,
       "_Startup program=51 size=10 options=5",
       {adoNoConnect, adoDelayedStartup}},
      {{}, ADS120x240, "_Startup program=51 size=11 options=0", {}},
  };
  for (const Case& c : cases) {
    Recorder().Reset();
    RecordingAdImage& image = Banner();
    image.SetProgramID(51);
    image.SetOptions(c.Options);
    image.SetSize(c.Size);
    EXPECT_EQ(image.Options(), c.ReadBack);
    ASSERT_TRUE(image.Start());
    EXPECT_EQ(Recorder().TakeCalls().at(0), c.Call);
    void* handle = dlopen((FakeFolder + "/advert.dll").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(Recorder().Module, handle);
    dlclose(handle);
    EXPECT_EQ(Recorder().Reserved, 0);
    EXPECT_NE(Recorder().Context.Words[0], 0u);  // the banner's own cell
    EXPECT_EQ(Recorder().Context.Words[1], 0u);
    Destroy();
  }
}

// The library paints into the off-screen bitmap, at the banner's size, and the
// screen gets that picture.
TEST_F(AdImageTest, TheLibraryPaintsWhatTheScreenShows) {
  Recorder().PaintColour = 0xff102030;
  RecordingAdImage& image = Banner();
  ASSERT_TRUE(image.Start());
  QImage shown = image.grab().toImage();
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(shown.pixelColor(467, 59), QColor(0x10, 0x20, 0x30));
  EXPECT_EQ(Recorder().Surface.Width, 468);
  EXPECT_EQ(Recorder().Surface.Height, 60);
  EXPECT_GE(Recorder().Surface.Stride, 468 * 4);

  image.SetSize(ADS88x31);
  Recorder().PaintColour = 0xff405060;
  shown = image.grab().toImage();
  EXPECT_EQ(shown.size(), QSize(88, 31));
  EXPECT_EQ(shown.pixelColor(87, 30), QColor(0x40, 0x50, 0x60));
  EXPECT_EQ(Recorder().Surface.Width, 88);
  EXPECT_EQ(Recorder().Surface.Height, 31);
}

TEST_F(AdImageTest, ClicksReachTheLibraryAfterOnClick) {
  RecordingAdImage& image = Banner();
  ASSERT_TRUE(image.Start());
  Recorder().TakeCalls();
  int doubleClicks = 0;
  int presses = 0;
  image.OnClick = [&](TAdImage* sender) {
    EXPECT_EQ(sender, &image);
    Recorder().Record("OnClick");
  };
  image.OnDblClick = [&](TAdImage*) { ++doubleClicks; };
  image.OnMouseDown = [&](TAdImage*, QMouseEvent*) { ++presses; };

  Click(image);
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"OnClick", "_OnClick"}));

  // A double click as it arrives: press, release, double-click press, release.
  Click(image);
  Click(image, QEvent::MouseButtonDblClick);
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"OnClick", "_OnClick", "OnClick", "_OnClick"}));
  EXPECT_EQ(presses, 3);
  EXPECT_EQ(doubleClicks, 0);

  // Released outside, or with the other button: no click.
  Click(image, QEvent::MouseButtonPress, QPointF(-5, 70));
  Click(image, QEvent::MouseButtonPress, QPointF(10, 10), Qt::RightButton);
  EXPECT_TRUE(Recorder().TakeCalls().empty());
}

TEST_F(AdImageTest, WithoutTheLibraryTheUserIsToldAndTheProgramEnds) {
  const test::TempDir empty;
  for (const std::string& folder : {empty.Path(), IncompleteFolder}) {
    SCOPED_TRACE(folder);
    Recorder().Reset();
    FAnswers.Errors.clear();
    RecordingAdImage& image = Banner(folder);
    int clicks = 0;
    image.OnClick = [&](TAdImage*) { ++clicks; };
    image.Loaded();
    EXPECT_EQ(FAnswers.Errors, (std::vector<std::string>{"Failed to load ADVERT.DLL."}));
    EXPECT_FALSE(image.LibraryLoaded());
    EXPECT_FALSE(image.Started());
    Click(image);
    image.repaint();
    EXPECT_EQ(clicks, 1);
    // The application ends once its loop runs.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    fallback.start(10s);
    EXPECT_EQ(gui::RunMessageLoop(), 0);
    Destroy();
    // Not a single call reached the incomplete library, and it is gone.
    EXPECT_EQ(Recorder().TakeCalls(), folder == IncompleteFolder ? Calls{"unload"} : (Calls{}));
    EXPECT_FALSE(IsLoaded(folder));
  }
}

// Callbacks made on the library's own thread touch nothing there: the repaint
// and both events happen on the main thread, with the banner as sender.
TEST_F(AdImageTest, CallbacksFromTheLibrarysThreadReachTheMainThread) {
  RecordingAdImage& image = Banner();
  ASSERT_TRUE(image.Start());
  ProcessQueued();
  FInvalidations = {};
  int networkRequests = 0;
  int adsCounted = 0;
  image.OnNetworkRequest = [&](TAdImage* sender) {
    EXPECT_EQ(sender, &image);
    EXPECT_TRUE(OnMainThread());
    ++networkRequests;
  };
  image.OnAdCounted = [&](TAdImage* sender) {
    EXPECT_EQ(sender, &image);
    EXPECT_TRUE(OnMainThread());
    ++adsCounted;
  };
  const auto& recorder = Recorder();
  std::thread library([&] {
    for (int i = 0; i < 50; ++i) recorder.Callbacks[0](recorder.UserData[0]);
    for (int i = 0; i < 3; ++i) recorder.Callbacks[1](recorder.UserData[1]);
    for (int i = 0; i < 2; ++i) recorder.Callbacks[2](recorder.UserData[2]);
  });
  library.join();
  EXPECT_EQ(networkRequests + adsCounted + FInvalidations.OnMain, 0);  // nothing yet
  ProcessQueued();
  EXPECT_EQ(networkRequests, 3);
  EXPECT_EQ(adsCounted, 2);
  EXPECT_GE(FInvalidations.OnMain, 1);
  EXPECT_EQ(FInvalidations.Elsewhere, 0);

  // Called on the main thread, an event is raised before the call returns.
  recorder.Callbacks[1](recorder.UserData[1]);
  EXPECT_EQ(networkRequests, 4);
}

// The banner goes while the library's thread calls back without pause: the
// library is shut down first, unloaded after, and nothing queued for the banner
// runs once it is gone.
TEST_F(AdImageTest, DestructionShutsDownBeforeUnloading) {
  Recorder().RunThread = true;
  RecordingAdImage& image = Banner();
  int events = 0;
  image.OnNetworkRequest = [&](TAdImage*) { ++events; };
  image.OnAdCounted = [&](TAdImage*) { ++events; };
  ASSERT_TRUE(image.Start());
  ASSERT_TRUE(ProcessUntil([&] { return events > 20; }));
  ASSERT_TRUE(ProcessUntil([&] { return Recorder().ThreadRounds.load() > 1000; }));
  Recorder().TakeCalls();
  Destroy();
  EXPECT_EQ(Recorder().TakeCalls(), (Calls{"_Shutdown", "unload"}));
  EXPECT_FALSE(IsLoaded(FakeFolder));
  const int before = events;
  ProcessQueued();
  EXPECT_EQ(events, before);
}

// What the library calls back while it shuts down reaches neither the banner
// nor its owner, which may be going too.
TEST_F(AdImageTest, NothingIsRaisedWhileTheBannerGoes) {
  Recorder().CallBackInShutdown = true;
  RecordingAdImage& image = Banner();
  int events = 0;
  image.OnNetworkRequest = [&](TAdImage*) { ++events; };
  image.OnAdCounted = [&](TAdImage*) { ++events; };
  ASSERT_TRUE(image.Start());
  Recorder().Callbacks[1](Recorder().UserData[1]);
  ASSERT_EQ(events, 1);
  FInvalidations = {};
  Destroy();
  EXPECT_EQ(Recorder().TakeCalls().back(), "unload");
  EXPECT_EQ(events, 1);
  EXPECT_EQ(FInvalidations.OnMain, 0);
}

// The stand-in's own thread drives its rotation; every repaint and every count
// of an ad reaches the banner on the main thread, and the picture changes.
TEST_F(AdImageTest, TheStandInRotatesItsBannersOnTheMainThread) {
  RecordingAdImage& image = Banner(StandInFolder);
  image.SetMinimumAdDisplayTime(20);
  int adsCounted = 0;
  image.OnAdCounted = [&](TAdImage*) {
    EXPECT_TRUE(OnMainThread());
    ++adsCounted;
  };
  image.Loaded();
  ASSERT_TRUE(image.Started());
  EXPECT_FALSE(image.NetworkIsUp());
  const QImage first = image.grab().toImage();
  ASSERT_TRUE(ProcessUntil([&] { return FInvalidations.OnMain >= 3 && adsCounted >= 2; }));
  ASSERT_TRUE(ProcessUntil([&] { return image.grab().toImage() != first; }));
  EXPECT_EQ(FInvalidations.Elsewhere, 0);
  Destroy();
  EXPECT_FALSE(IsLoaded(StandInFolder));
}

}  // namespace
}  // namespace pictaro
