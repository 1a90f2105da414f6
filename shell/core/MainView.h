// What the window-free side of the main window asks of the window itself. The
// main window implements it; tests give a recording one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "projects/ProjectList.h"

namespace pictaro {

// The three web browser panes.
enum class TPane { Index, Picture, FullScreen };

class TMainView : public TProjectListObserver {
 public:
  // Suspends the list's repainting while it lives.
  class TUpdateGuard {
   public:
    virtual ~TUpdateGuard() = default;
  };

  // The width of the index pane's panel (Panel2).
  virtual void SetIndexPaneWidth(int width) = 0;
  // Navigates a pane to a local file's path or to "about:blank"; a failing
  // navigation is the view's to swallow.
  virtual void Navigate(TPane pane, const std::string& target) = 0;
  // Pictures (local paths) a pane is likely to show next, most likely first:
  // decoded ahead, so that a step shows one at once.
  virtual void Prefetch(TPane pane, const std::vector<std::string>& pictures) = 0;
  // Reloads the index pane's page; may throw.
  virtual void RefreshIndex() = 0;
  // Status bar panel 0 (picture count), 1 (start URL, and why the start page
  // failed) or 2 (the picture shown).
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  // A picture file's own width and height, read from its header; 0 and 0
  // when it is no picture the program can read.
  struct TPictureSize {
    int Width = 0;
    int Height = 0;
  };
  virtual TPictureSize PictureSize(const std::string& path) = 0;
  // Stops the directory watcher, aims it at folder (without trailing separator)
  // and starts it again; or only stops it.
  virtual void WatchFolder(const std::string& folder) = 0;
  virtual void StopWatching() = 0;
  // The hourglass while the returned object lives.
  virtual std::unique_ptr<TUpdateGuard> Busy() = 0;
  virtual std::unique_ptr<TUpdateGuard> BeginListUpdate() = 0;
  // Shows an error in the standard error box and goes on (the listing of the
  // projects reports a Project.dat that cannot be read this way).
  virtual void ReportError(const std::string& message) = 0;
  // Whether the standard error box is open: a tick of the page timer then
  // does nothing.
  virtual bool ErrorBoxShowing() const = 0;
};

}  // namespace pictaro
