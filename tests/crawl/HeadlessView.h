// A main window that shows nothing, for the crawl driven without a display:
// errors go to the standard error stream.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "shell/core/MainView.h"

namespace pictaro::test {

class HeadlessView : public TMainView {
 public:
  void SetIndexPaneWidth(int) override {}
  void Navigate(TPane, const std::string&) override {}
  void RefreshIndex() override {}
  void SetStatusText(int, const std::string&) override {}
  void WatchFolder(const std::string&) override {}
  void StopWatching() override {}
  std::unique_ptr<TUpdateGuard> Busy() override { return std::make_unique<TUpdateGuard>(); }
  std::unique_ptr<TUpdateGuard> BeginListUpdate() override {
    return std::make_unique<TUpdateGuard>();
  }
  void ReportError(const std::string& message) override { ShowError(message); }
  void EntriesCleared() override {}
  void EntryAdded(int) override {}
  void EntryRemoved(int) override {}
  void EntryChanged(int) override {}

  static void ShowError(const std::string& message) {
    std::fprintf(stderr, "error: %s\n", message.c_str());
  }
};

}  // namespace pictaro::test
