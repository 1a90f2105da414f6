// A main view without a window: it records what the window-free side asks it to
// show, so tests can drive the main window's state and the crawl without widgets.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/core/MainView.h"

namespace pictaro::test {

class RecordingView : public TMainView {
 public:
  struct Navigation {
    TPane Pane;
    std::string Target;
  };

  void SetIndexPaneWidth(int width) override { IndexPaneWidth = width; }
  void Navigate(TPane pane, const std::string& target) override {
    Navigations.push_back({pane, target});
  }
  void Prefetch(TPane pane, const std::vector<std::string>& pictures) override {
    Prefetched[static_cast<int>(pane)] = pictures;
  }
  void RefreshIndex() override {
    ++Refreshes;
    if (RefreshFails) throw std::runtime_error("refresh failed");
  }
  void SetStatusText(int panel, const std::string& text) override { Status[panel] = text; }
  TPictureSize PictureSize(const std::string& path) override {
    ++PictureSizeReads;
    return path.empty() ? TPictureSize{} : Dimensions;
  }
  void WatchFolder(const std::string& folder) override {
    Watched = folder;
    ++WatchStarts;
  }
  void StopWatching() override { Watched.clear(); }
  std::unique_ptr<TUpdateGuard> Busy() override {
    ++BusyCount;
    return std::make_unique<Guard>(BusyDepth);
  }
  std::unique_ptr<TUpdateGuard> BeginListUpdate() override {
    return std::make_unique<Guard>(UpdateDepth);
  }
  void ReportError(const std::string& message) override { Errors.push_back(message); }
  bool ErrorBoxShowing() const override { return ErrorShowing; }

  void EntriesCleared() override { Entries.push_back("cleared"); }
  void EntryAdded(int index) override { Entries.push_back("added " + std::to_string(index)); }
  void EntryRemoved(int index) override { Entries.push_back("removed " + std::to_string(index)); }
  void EntryChanged(int index) override { Entries.push_back("changed " + std::to_string(index)); }

  // The last target shown in a pane; empty when none was.
  std::string Shown(TPane pane) const {
    for (auto it = Navigations.rbegin(); it != Navigations.rend(); ++it) {
      if (it->Pane == pane) return it->Target;
    }
    return {};
  }

  int IndexPaneWidth = -1;
  std::vector<Navigation> Navigations;
  std::vector<std::string> Prefetched[3];  // the last wish of each pane
  int Refreshes = 0;
  bool RefreshFails = false;
  std::string Status[3];
  TPictureSize Dimensions{640, 480};  // of every picture
  int PictureSizeReads = 0;
  std::string Watched;
  int WatchStarts = 0;
  int BusyCount = 0;
  int BusyDepth = 0;
  int UpdateDepth = 0;
  std::vector<std::string> Errors;
  bool ErrorShowing = false;
  std::vector<std::string> Entries;

 private:
  // Counts how deep the guards of one kind are nested while they live.
  class Guard : public TUpdateGuard {
   public:
    explicit Guard(int& depth) : FDepth(depth) { ++FDepth; }
    ~Guard() override { --FDepth; }

   private:
    int& FDepth;
  };
};

}  // namespace pictaro::test
