// An ad library for the tests: every export records its call in the test
// program's recorder and answers what the test asked for. Built once whole and
// once without "_SetProxy".
#include <cstdio>
#include <type_traits>

#include "tests/ads/AdvertRecorder.h"

namespace {

pictaro::test::AdvertRecorder& Recorder() { return *TestAdvertRecorder(); }

// Records the call first, as the bare name or as name and arguments: "7" for
// "_SetBandwidthThrottle" becomes "_SetBandwidthThrottle 7". The result is 1 unless the test set
// another. ResultOf takes no lock, so a test should set its results before the library is used.
std::int32_t Answer(const char* name, std::string call = {}) {
  Recorder().Record(call.empty() ? name : std::string(name) + " " + call);
  return Recorder().ResultOf(name);
}

// A 64-bit long needs at most 21 characters, with sign and terminator, so 24 are enough.
std::string Decimal(long value) {
  char text[24];
  std::snprintf(text, sizeof text, "%ld", value);
  return text;
}

// Stores the callback even when the test has asked for a failing result. The index is the slot: 0
// for repaint, 1 for network, 2 for ad recorded.
std::int32_t Register(int index, const char* name, TAdCallback callback, void* userData) {
  Recorder().Callbacks[index] = callback;
  Recorder().UserData[index] = userData;
  return Answer(name);
}

// Body of the recorder's thread. The stop flag is read between rounds, so a round under way is
// finished first, and ThreadRounds goes up only after every registered callback has returned.
void RunCallbacks() {
  auto& recorder = Recorder();
  while (!recorder.StopThread.load()) {
    for (int index = 0; index < 3; ++index)
      if (recorder.Callbacks[index]) recorder.Callbacks[index](recorder.UserData[index]);
    recorder.ThreadRounds.fetch_add(1);
    std::this_thread::yield();
  }
}

// The destructor of this static object runs when the library is unloaded, or at the end of the
// program if it is still loaded then.
struct Unloaded {
  ~Unloaded() { Recorder().Record("unload"); }
} unloaded;

}  // namespace

// Gives the function the exact symbol name, leading underscore included, and exports it. The
// compiler takes such a name on a declaration but not on a definition, which is why each function
// is declared first.
#define TEST_EXPORT(name) __asm__(name) __attribute__((visibility("default")))

extern "C" {

std::int32_t TestStartup(TAdContext* context, void* module, intptr_t reserved,
                         std::int32_t programId, std::uint8_t size, std::uint32_t optionMask)
    TEST_EXPORT("_Startup");
std::int32_t TestStartup(TAdContext* context, void* module, intptr_t reserved,
                         std::int32_t programId, std::uint8_t size, std::uint32_t optionMask) {
  auto& recorder = Recorder();
  recorder.Module = module;
  recorder.Reserved = reserved;
  recorder.Context = *context;
  char call[80];
  std::snprintf(call, sizeof call, "program=%d size=%u options=%u", programId, size, optionMask);
  // Recorded before the thread starts, so "_Startup" comes ahead of anything the callbacks record.
  const std::int32_t result = Answer("_Startup", call);
  // The thread starts whatever the result is. The flag must be cleared first because the last
  // "_Shutdown" left it set, and an earlier thread must have been joined, since assigning to a
  // running std::thread ends the program.
  if (recorder.RunThread) {
    recorder.StopThread = false;
    recorder.Thread = std::thread(RunCallbacks);
  }
  return result;
}

std::int32_t TestPaint(TAdContext*, TAdSurface*, intptr_t, intptr_t) TEST_EXPORT("_Paint");
std::int32_t TestPaint(TAdContext*, TAdSurface* surface, intptr_t x, intptr_t y) {
  auto& recorder = Recorder();
  for (int row = 0; row < surface->Height; ++row) {
    // Stride is in bytes, so the row's start is worked out on a char pointer: with a stride of
    // 1872, row 2 starts at byte 3744.
    auto* pixels = reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(surface->Pixels) +
                                                    row * surface->Stride);
    for (int column = 0; column < surface->Width; ++column) pixels[column] = recorder.PaintColour;
  }
  // The pixels belong to the caller, so the copy keeps the measures but no pointer to them.
  recorder.Surface = *surface;
  recorder.Surface.Pixels = nullptr;
  char call[64];
  std::snprintf(call, sizeof call, "%dx%d at %ld,%ld", surface->Width, surface->Height,
                static_cast<long>(x), static_cast<long>(y));
  return Answer("_Paint", call);
}

std::int32_t TestOnClick(TAdContext*) TEST_EXPORT("_OnClick");
std::int32_t TestOnClick(TAdContext*) { return Answer("_OnClick"); }

std::int32_t TestSetCallback(TAdContext*, TAdCallback, void*) TEST_EXPORT("_SetCallback");
std::int32_t TestSetCallback(TAdContext*, TAdCallback callback, void* userData) {
  return Register(0, "_SetCallback", callback, userData);
}

std::int32_t TestSetNetworkCallback(TAdContext*, TAdCallback, void*)
    TEST_EXPORT("_SetNetworkCallback");
std::int32_t TestSetNetworkCallback(TAdContext*, TAdCallback callback, void* userData) {
  return Register(1, "_SetNetworkCallback", callback, userData);
}

std::int32_t TestSetAdRecordedCallback(TAdContext*, TAdCallback, void*)
    TEST_EXPORT("_SetAdRecordedCallback");
std::int32_t TestSetAdRecordedCallback(TAdContext*, TAdCallback callback, void* userData) {
  return Register(2, "_SetAdRecordedCallback", callback, userData);
}

std::int32_t TestSetBandwidthThrottle(TAdContext*, std::int32_t)
    TEST_EXPORT("_SetBandwidthThrottle");
std::int32_t TestSetBandwidthThrottle(TAdContext*, std::int32_t value) {
  return Answer("_SetBandwidthThrottle", Decimal(value));
}

std::int32_t TestSetMinimumAdDisplayTime(TAdContext*, std::int32_t)
    TEST_EXPORT("_SetMinimumAdDisplayTime");
std::int32_t TestSetMinimumAdDisplayTime(TAdContext*, std::int32_t value) {
  return Answer("_SetMinimumAdDisplayTime", Decimal(value));
}

std::int32_t TestIsConnectOkay(TAdContext*, std::int32_t*) TEST_EXPORT("_IsConnectOkay");
std::int32_t TestIsConnectOkay(TAdContext*, std::int32_t* state) {
  *state = Recorder().ConnectState;
  // The state has been written by now even if the answer is a failure.
  return Answer("_IsConnectOkay");
}

std::int32_t TestSetNetworkState(TAdContext*, std::uint16_t) TEST_EXPORT("_SetNetworkState");
std::int32_t TestSetNetworkState(TAdContext*, std::uint16_t state) {
  // The unsigned 16-bit value is widened, so 0xFFFF is recorded as 65535 and not as -1.
  return Answer("_SetNetworkState", Decimal(state));
}

std::int32_t TestShutdown(TAdContext*) TEST_EXPORT("_Shutdown");
std::int32_t TestShutdown(TAdContext*) {
  auto& recorder = Recorder();
  // The join ensures that the thread makes no callback after this function returns. A callback
  // that waits for the thread calling "_Shutdown" would block here forever.
  if (recorder.Thread.joinable()) {
    recorder.StopThread = true;
    recorder.Thread.join();
  }
  // Runs after the join, so these last callbacks come from the calling thread alone, and before
  // "_Shutdown" is recorded.
  if (recorder.CallBackInShutdown)
    for (int index = 0; index < 3; ++index)
      if (recorder.Callbacks[index]) recorder.Callbacks[index](recorder.UserData[index]);
  return Answer("_Shutdown");
}

// Has no result to give, so it records the name and does not look at Results.
void TestRetryConnect() TEST_EXPORT("_RetryConnect");
void TestRetryConnect() { Recorder().Record("_RetryConnect"); }

#ifndef TEST_ADVERT_WITHOUT_SET_PROXY
void TestSetProxy() TEST_EXPORT("_SetProxy");
void TestSetProxy() { Recorder().Record("_SetProxy"); }
#endif

void TestDebugTriggerEvent() TEST_EXPORT("_debugTriggerEvent");
void TestDebugTriggerEvent() { Recorder().Record("_debugTriggerEvent"); }

}  // extern "C"

// The exports are found by name and cast to these types, where neither compiler nor linker can see
// a mismatch, so the signatures are compared here.
static_assert(std::is_same_v<decltype(&TestStartup), TAdStartup>);
static_assert(std::is_same_v<decltype(&TestPaint), TAdPaint>);
static_assert(std::is_same_v<decltype(&TestSetNetworkState), TAdSetNetworkState>);
