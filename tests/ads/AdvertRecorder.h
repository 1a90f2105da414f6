// What the tests' own ad library records of the calls it gets, and the results
// a test wants from it. The recorder lives in the test program, which exports
// TestAdvertRecorder(); the library, loaded by the banner, finds it there.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AdvertApi.h"

namespace pictaro::test {

struct AdvertRecorder {
  std::mutex Mutex;
  // Calls in order, with their value arguments: "_SetBandwidthThrottle 7",
  // "_Paint 468x60", "_Startup program=51 size=1 options=5"; "unload" when the
  // library goes.
  std::vector<std::string> Calls;
  std::map<std::string, std::int32_t> Results;  // by export name; 1 when not given
  std::int32_t ConnectState = 0;                // what "_IsConnectOkay" reports
  std::uint32_t PaintColour = 0xff2040c0;       // what "_Paint" fills the surface with

  // "_Startup"'s other arguments, and the context block as it came.
  void* Module = nullptr;
  std::intptr_t Reserved = -1;
  TAdContext Context{};
  TAdSurface Surface{};  // the last surface painted, pixels cleared after the call

  TAdCallback Callbacks[3] = {};  // repaint, network, ad recorded
  void* UserData[3] = {};

  // When set before start-up, the library runs a thread of its own from
  // "_Startup" to "_Shutdown" that calls every registered callback again and again.
  bool RunThread = false;
  // When set, "_Shutdown" calls every registered callback itself before it returns.
  bool CallBackInShutdown = false;
  std::atomic<int> ThreadRounds{0};
  std::atomic<bool> StopThread{false};
  std::thread Thread;

  // Back to a library that succeeds in everything and has recorded nothing.
  void Reset() {
    std::lock_guard lock(Mutex);
    Calls.clear();
    Results.clear();
    ConnectState = 0;
    Module = nullptr;
    Reserved = -1;
    Context = {};
    Surface = {};
    for (int index = 0; index < 3; ++index) {
      Callbacks[index] = nullptr;
      UserData[index] = nullptr;
    }
    RunThread = false;
    CallBackInShutdown = false;
    ThreadRounds = 0;
  }
  std::int32_t ResultOf(const std::string& name) {
    const auto found = Results.find(name);
    return found == Results.end() ? 1 : found->second;
  }
  void Record(std::string call) {
    std::lock_guard lock(Mutex);
    Calls.push_back(std::move(call));
  }
  std::vector<std::string> TakeCalls() {
    std::lock_guard lock(Mutex);
    return std::exchange(Calls, {});
  }
};

}  // namespace pictaro::test

extern "C" pictaro::test::AdvertRecorder* TestAdvertRecorder();
