// The ad library stand-in through its exports, as the banner uses them: it
// rotates its banners from a thread of its own, reports the network as down,
// stops calling back once shut down, and opens no file and no socket.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "ads/AdvertApi.h"
#include "platform/DynamicLibrary.h"
#include "tests/ads/Interposer.h"

namespace pictaro {
namespace {

using namespace std::chrono_literals;

// What the library's callbacks report, and from which threads.
struct Seen {
  // Guards the counters and Threads, which the library's thread writes while the test reads them.
  std::mutex Mutex;
  std::condition_variable Changed;
  int Repaints = 0;
  int Recorded = 0;
  std::set<std::thread::id> Threads;

  // The callback type is a plain function pointer, so the object comes back through the user data
  // given at registration.
  static void Repaint(void* data) { static_cast<Seen*>(data)->Note(&Seen::Repaints); }
  static void AdRecorded(void* data) { static_cast<Seen*>(data)->Note(&Seen::Recorded); }
  // The member pointer chooses the counter to raise. The lock is released before the notification,
  // so a woken waiter does not run straight into a held mutex.
  void Note(int Seen::*counter) {
    {
      std::lock_guard lock(Mutex);
      ++(this->*counter);
      Threads.insert(std::this_thread::get_id());
    }
    Changed.notify_all();
  }
  // Returns at once when the count is already reached, and false if it is not reached within ten
  // seconds.
  bool WaitFor(int Seen::*counter, int atLeast) {
    std::unique_lock lock(Mutex);
    return Changed.wait_for(lock, 10s, [&] { return this->*counter >= atLeast; });
  }
  int Count(int Seen::*counter) {
    std::lock_guard lock(Mutex);
    return this->*counter;
  }
};

class AdvertLibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FLibrary.Load(ADVERT_DLL_DIR, "advert.dll"));
    Bind(FStartup, "_Startup");
    Bind(FPaint, "_Paint");
    Bind(FOnClick, "_OnClick");
    Bind(FSetCallback, "_SetCallback");
    Bind(FSetAdRecordedCallback, "_SetAdRecordedCallback");
    Bind(FSetMinimumAdDisplayTime, "_SetMinimumAdDisplayTime");
    Bind(FIsConnectOkay, "_IsConnectOkay");
    Bind(FSetNetworkState, "_SetNetworkState");
    Bind(FShutdown, "_Shutdown");
    // The context's first word holds the address of FCell, which is a member so that it stays
    // valid for the whole test.
    FContext.Words[0] = reinterpret_cast<std::uintptr_t>(&FCell);
    // Reset only after the library is loaded and bound, so that the files opened for loading do
    // not count.
    test::OpensCounted = 0;
    test::CountingOpens = true;
  }
  void TearDown() override { test::CountingOpens = false; }

  template <typename Function>
  void Bind(Function& entry, const char* name) {
    entry = reinterpret_cast<Function>(FLibrary.Symbol(name));
    // A failure leaves only Bind, but as a fatal failure during SetUp it also keeps the test body
    // from running.
    ASSERT_NE(entry, nullptr) << name;
  }

  // The display time is in milliseconds. The start-up arguments after the module handle are a
  // reserved 0, program 51, size 1 and no options.
  void StartWithCallbacks(std::int32_t displayTime) {
    ASSERT_EQ(FStartup(&FContext, FLibrary.Handle(), 0, 51, 1, 0), 1);
    ASSERT_EQ(FSetCallback(&FContext, &Seen::Repaint, &FSeen), 1);
    ASSERT_EQ(FSetAdRecordedCallback(&FContext, &Seen::AdRecorded, &FSeen), 1);
    ASSERT_EQ(FSetMinimumAdDisplayTime(&FContext, displayTime), 1);
  }

  // Each call paints into a new buffer, so two results can be compared. It may also be called
  // before start-up, as the rotation test does.
  std::vector<std::uint32_t> Paint() {
    std::vector<std::uint32_t> pixels(468 * 60);
    TAdSurface surface{pixels.data(), 468, 60, 468 * 4};
    FPaint(&FContext, &surface, 0, 0);
    return pixels;
  }

  platform::DynamicLibrary FLibrary;
  TAdStartup FStartup = nullptr;
  TAdPaint FPaint = nullptr;
  TAdOnClick FOnClick = nullptr;
  TAdSetCallback FSetCallback = nullptr;
  TAdSetCallback FSetAdRecordedCallback = nullptr;
  TAdSetValue FSetMinimumAdDisplayTime = nullptr;
  TAdIsConnectOkay FIsConnectOkay = nullptr;
  TAdSetNetworkState FSetNetworkState = nullptr;
  TAdShutdown FShutdown = nullptr;
  std::uintptr_t FCell = 0;
  TAdContext FContext{};
  // A started library holds a pointer to this member, so a test that starts it must call FShutdown
  // before it ends.
  Seen FSeen;
};

TEST_F(AdvertLibraryTest, ExportsAllFourteen) {
  for (const char* name : {"_Startup", "_Paint", "_OnClick", "_SetCallback", "_SetNetworkCallback",
                           "_SetAdRecordedCallback", "_SetBandwidthThrottle",
                           "_SetMinimumAdDisplayTime", "_IsConnectOkay", "_RetryConnect",
                           "_SetNetworkState", "_SetProxy", "_Shutdown", "_debugTriggerEvent"})
    EXPECT_NE(FLibrary.Symbol(name), nullptr) << name;
}

TEST_F(AdvertLibraryTest, RotatesFromItsOwnThreadUntilShutDown) {
  const auto first = Paint();
  StartWithCallbacks(20);
  ASSERT_TRUE(FSeen.WaitFor(&Seen::Repaints, 3));
  // One less than the repaints waited for, so the check holds whichever of the two callbacks the
  // library makes first.
  EXPECT_GE(FSeen.Count(&Seen::Recorded), 2);
  EXPECT_NE(Paint(), first);
  {
    // The library's thread is still running here and may be inserting into the set.
    std::lock_guard lock(FSeen.Mutex);
    EXPECT_EQ(FSeen.Threads.size(), 1u);
    EXPECT_EQ(FSeen.Threads.count(std::this_thread::get_id()), 0u);
  }
  // One instance per context: a second start-up is refused.
  EXPECT_EQ(FStartup(&FContext, FLibrary.Handle(), 0, 51, 1, 0), 0);

  EXPECT_EQ(FShutdown(&FContext), 1);
  const int repaints = FSeen.Count(&Seen::Repaints);
  std::this_thread::sleep_for(200ms);  // ten display times: a running thread would call back
  EXPECT_EQ(FSeen.Count(&Seen::Repaints), repaints);
  EXPECT_EQ(test::OpensCounted.load(), 0);
}

TEST_F(AdvertLibraryTest, AClickShowsTheNextBannerAtOnce) {
  // Ten minutes per banner: a repaint within the ten seconds of WaitFor can only come from the
  // click.
  StartWithCallbacks(600000);
  const auto first = Paint();
  EXPECT_EQ(FOnClick(&FContext), 1);
  ASSERT_TRUE(FSeen.WaitFor(&Seen::Repaints, 1));
  EXPECT_NE(Paint(), first);
  // A click is no ad seen to the end.
  EXPECT_EQ(FSeen.Count(&Seen::Recorded), 0);
  EXPECT_EQ(FShutdown(&FContext), 1);
  EXPECT_EQ(test::OpensCounted.load(), 0);
}

TEST_F(AdvertLibraryTest, TheNetworkIsDown) {
  std::int32_t state = -1;
  EXPECT_EQ(FIsConnectOkay(&FContext, &state), 0);  // not started
  StartWithCallbacks(0);
  EXPECT_EQ(FIsConnectOkay(&FContext, &state), 1);
  EXPECT_EQ(state, 0);
  // Telling the library that the network is up changes nothing. The state is set back to -1 first
  // to show that the 0 below is written by the call.
  EXPECT_EQ(FSetNetworkState(&FContext, 0xFFFF), 1);
  state = -1;
  EXPECT_EQ(FIsConnectOkay(&FContext, &state), 1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(FShutdown(&FContext), 1);
  EXPECT_EQ(FShutdown(&FContext), 0);  // already shut down
  EXPECT_EQ(test::OpensCounted.load(), 0);
}

// The counting sees what a shared library opens, not only the test's own calls.
TEST_F(AdvertLibraryTest, OpensMadeByALibraryAreCounted) {
  // How many calls the stream makes is up to the standard library, so the check asks only for more
  // than 0.
  std::ifstream("/dev/null").close();
  EXPECT_GT(test::OpensCounted.load(), 0);
}

}  // namespace
}  // namespace pictaro
