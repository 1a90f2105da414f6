// The ad library's exports. Each started banner has an instance of its own,
// whose address the library keeps in the second word of the banner's context
// block. The instance shows the house banners in turn: a thread of its own waits
// out each banner's display time, counts the banner as seen, moves on to the next
// and asks for a repaint, calling the banner's callbacks from that thread. The
// library has no network: it never opens a socket, or a file.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "ads/AdvertApi.h"
#include "outside/advert/Banner.h"

namespace advert {
namespace {

using namespace std::chrono_literals;

// How long a banner stays when the program asks for no minimum.
constexpr std::chrono::milliseconds DefaultDisplayTime = 8s;
// No banner changes faster than this, whatever the program asks for.
constexpr std::chrono::milliseconds ShortestDisplayTime = 20ms;

enum CallbackKind { ckRepaint, ckNetwork, ckAdRecorded, CallbackKinds };

struct Callback {
  TAdCallback Function = nullptr;
  void* UserData = nullptr;
  void operator()() const {
    if (Function) Function(UserData);
  }
};

class Advert {
 public:
  Advert() : FThread(&Advert::Run, this) {}
  ~Advert() {
    {
      std::lock_guard lock(FMutex);
      FStopping = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  Advert(const Advert&) = delete;
  Advert& operator=(const Advert&) = delete;

  void SetCallback(CallbackKind kind, Callback callback) {
    std::lock_guard lock(FMutex);
    FCallbacks[kind] = callback;
  }

  // Milliseconds; 0 or less keeps the default.
  void SetDisplayTime(std::int32_t milliseconds) {
    {
      std::lock_guard lock(FMutex);
      FDisplayTime = milliseconds > 0
                         ? std::max(std::chrono::milliseconds(milliseconds), ShortestDisplayTime)
                         : DefaultDisplayTime;
      FRestart = true;
    }
    FWake.notify_all();
  }

  // A click shows the next banner at once.
  void Click() {
    {
      std::lock_guard lock(FMutex);
      FClicked = true;
    }
    FWake.notify_all();
  }

  int Current() const { return FCurrent.load(); }

 private:
  void Run() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
      const auto due = std::chrono::steady_clock::now() + FDisplayTime;
      FWake.wait_until(lock, due, [this] { return FStopping || FClicked || FRestart; });
      if (FStopping) break;
      if (std::exchange(FRestart, false) && !FClicked) continue;
      const bool seen = !std::exchange(FClicked, false);
      FCurrent.store((FCurrent.load() + 1) % HouseBannerCount);
      const Callback recorded = FCallbacks[ckAdRecorded];
      const Callback repaint = FCallbacks[ckRepaint];
      lock.unlock();
      if (seen) recorded();
      repaint();
      lock.lock();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStopping = false;
  bool FClicked = false;
  bool FRestart = false;
  std::chrono::milliseconds FDisplayTime = DefaultDisplayTime;
  Callback FCallbacks[CallbackKinds];
  std::atomic<int> FCurrent{0};
  std::thread FThread;  // last: it starts once the rest is ready
};

Advert* InstanceOf(const TAdContext* context) {
  return context ? reinterpret_cast<Advert*>(context->Words[1]) : nullptr;
}

std::int32_t SetCallbackOf(TAdContext* context, CallbackKind kind, TAdCallback function,
                           void* userData) {
  Advert* advert = InstanceOf(context);
  if (!advert) return 0;
  advert->SetCallback(kind, {function, userData});
  return 1;
}

}  // namespace
}  // namespace advert

// The exports carry the library's own names, which start with an underscore.
#define ADVERT_EXPORT(name) __asm__(name) __attribute__((visibility("default")))

extern "C" {

std::int32_t AdvertStartup(TAdContext*, void*, intptr_t, std::int32_t, std::uint8_t, std::uint32_t)
    ADVERT_EXPORT("_Startup");
std::int32_t AdvertPaint(TAdContext*, TAdSurface*, intptr_t, intptr_t) ADVERT_EXPORT("_Paint");
std::int32_t AdvertOnClick(TAdContext*) ADVERT_EXPORT("_OnClick");
std::int32_t AdvertSetCallback(TAdContext*, TAdCallback, void*) ADVERT_EXPORT("_SetCallback");
std::int32_t AdvertSetNetworkCallback(TAdContext*, TAdCallback, void*)
    ADVERT_EXPORT("_SetNetworkCallback");
std::int32_t AdvertSetAdRecordedCallback(TAdContext*, TAdCallback, void*)
    ADVERT_EXPORT("_SetAdRecordedCallback");
std::int32_t AdvertSetBandwidthThrottle(TAdContext*, std::int32_t)
    ADVERT_EXPORT("_SetBandwidthThrottle");
std::int32_t AdvertSetMinimumAdDisplayTime(TAdContext*, std::int32_t)
    ADVERT_EXPORT("_SetMinimumAdDisplayTime");
std::int32_t AdvertIsConnectOkay(TAdContext*, std::int32_t*) ADVERT_EXPORT("_IsConnectOkay");
void AdvertRetryConnect() ADVERT_EXPORT("_RetryConnect");
std::int32_t AdvertSetNetworkState(TAdContext*, std::uint16_t) ADVERT_EXPORT("_SetNetworkState");
void AdvertSetProxy() ADVERT_EXPORT("_SetProxy");
std::int32_t AdvertShutdown(TAdContext*) ADVERT_EXPORT("_Shutdown");
void AdvertDebugTriggerEvent() ADVERT_EXPORT("_debugTriggerEvent");

// One instance per context; a second start-up on a started context fails.
std::int32_t AdvertStartup(TAdContext* context, void*, intptr_t, std::int32_t, std::uint8_t,
                           std::uint32_t) {
  if (!context || context->Words[1]) return 0;
  try {
    context->Words[1] = reinterpret_cast<std::uintptr_t>(new advert::Advert);
    return 1;
  } catch (...) {  // no memory or no thread: the banner goes without
    return 0;
  }
}

// Before start-up, and after a failed one, the first house banner is shown.
std::int32_t AdvertPaint(TAdContext* context, TAdSurface* surface, intptr_t, intptr_t) {
  if (!surface) return 0;
  const advert::Advert* advert = advert::InstanceOf(context);
  advert::PaintBanner(*surface, advert::HouseBanners[advert ? advert->Current() : 0]);
  return 1;
}

std::int32_t AdvertOnClick(TAdContext* context) {
  advert::Advert* advert = advert::InstanceOf(context);
  if (!advert) return 0;
  advert->Click();
  return 1;
}

std::int32_t AdvertSetCallback(TAdContext* context, TAdCallback callback, void* userData) {
  return advert::SetCallbackOf(context, advert::ckRepaint, callback, userData);
}

std::int32_t AdvertSetNetworkCallback(TAdContext* context, TAdCallback callback, void* userData) {
  return advert::SetCallbackOf(context, advert::ckNetwork, callback, userData);
}

std::int32_t AdvertSetAdRecordedCallback(TAdContext* context, TAdCallback callback,
                                         void* userData) {
  return advert::SetCallbackOf(context, advert::ckAdRecorded, callback, userData);
}

// Nothing is fetched, so there is no bandwidth to throttle.
std::int32_t AdvertSetBandwidthThrottle(TAdContext* context, std::int32_t) {
  return advert::InstanceOf(context) ? 1 : 0;
}

std::int32_t AdvertSetMinimumAdDisplayTime(TAdContext* context, std::int32_t milliseconds) {
  advert::Advert* advert = advert::InstanceOf(context);
  if (!advert) return 0;
  advert->SetDisplayTime(milliseconds);
  return 1;
}

// The network is always down.
std::int32_t AdvertIsConnectOkay(TAdContext* context, std::int32_t* state) {
  if (!advert::InstanceOf(context) || !state) return 0;
  *state = 0;
  return 1;
}

void AdvertRetryConnect() {}

// The network stays down whatever the program says.
std::int32_t AdvertSetNetworkState(TAdContext* context, std::uint16_t) {
  return advert::InstanceOf(context) ? 1 : 0;
}

void AdvertSetProxy() {}

// Ends the instance's thread before it returns: no callback comes afterwards.
std::int32_t AdvertShutdown(TAdContext* context) {
  advert::Advert* advert = advert::InstanceOf(context);
  if (!advert) return 0;
  delete advert;
  context->Words[1] = 0;
  return 1;
}

void AdvertDebugTriggerEvent() {}

}  // extern "C"

static_assert(std::is_same_v<decltype(&AdvertStartup), TAdStartup>);
static_assert(std::is_same_v<decltype(&AdvertPaint), TAdPaint>);
static_assert(std::is_same_v<decltype(&AdvertOnClick), TAdOnClick>);
static_assert(std::is_same_v<decltype(&AdvertSetCallback), TAdSetCallback>);
static_assert(std::is_same_v<decltype(&AdvertSetBandwidthThrottle), TAdSetValue>);
static_assert(std::is_same_v<decltype(&AdvertIsConnectOkay), TAdIsConnectOkay>);
static_assert(std::is_same_v<decltype(&AdvertSetNetworkState), TAdSetNetworkState>);
static_assert(std::is_same_v<decltype(&AdvertShutdown), TAdShutdown>);
static_assert(std::is_same_v<decltype(&AdvertRetryConnect), TAdUnused>);
