// The main window's state and the operations on it that need no window: the
// folders, the settings file, the thumbnail size, the project list and the
// selected project, the two panes' navigation rules, and the crawl as the
// window runs it. The window forwards its handlers here; what must be shown is
// asked of the TMainView.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "crawl/Crawl.h"
#include "crawl/CrawlSettings.h"
#include "crawl/NewProject.h"
#include "crawl/ReportOnce.h"
#include "jobs/JobQueue.h"
#include "projects/ProjectFolder.h"
#include "projects/ProjectList.h"
#include "shell/core/JobProgress.h"
#include "shell/core/MainView.h"
#include "shell/core/PictureSteps.h"
#include "shell/core/WindowPlacement.h"

namespace pictaro {

inline constexpr int DefaultThumbSize = 64;
// The index pane's panel is the thumbnail size plus this, within 0 and the
// widest a window may be.
inline constexpr int IndexPaneMargin = 28;
inline constexpr int IndexPaneWidthMax = 16777215;

class TMainState : private TProjectListObserver {
 public:
  // programDir: the program folder (no trailing separator); exeName: the
  // executable's file name, whose ".ini" and ".htm" siblings are the settings
  // file and the help page; jobs: the download manager's queue the crawl and
  // new projects submit to. dataDir: where the program's writable files live
  // (the settings file, Temp, PicIdx.htm and by default Projects); the program
  // folder itself when empty, as it is unless the program is installed for
  // everyone.
  TMainState(TMainView& view, std::string programDir, std::string exeName, TJobQueue& jobs,
             std::string dataDir = {});
  TMainState(const TMainState&) = delete;
  TMainState& operator=(const TMainState&) = delete;

  // Start-up: the Temp folder (created with its parents) and the index page's path.
  void SetUpFolders();
  // Start-up: the empty index page of no project, shown in the index pane, and a
  // blank picture pane.
  void ShowEmptyIndex();

  void LoadSettings();
  // Fails with "Unable to write to %s" naming the settings file.
  void SaveSettings() const;
  void SetProjDir(const std::string& value);
  void SetThumbSize(int value);
  // The extension lists, upper-cased (ASCII letters) as they are set.
  void SetImgExt(const std::string& value);
  void SetPageExt(const std::string& value);
  // "Follow https links and responsive pictures": the crawl and the new-project
  // dialog know https, and the crawl takes the pictures of srcset, data-src and
  // data-srcset. Off unless the settings file says 1.
  void SetModernWeb(bool value) { FSettings.ModernWeb = value; }
  // The project shown in the panes: set by a new selection, emptied by a delete.
  void SetCurrProject(const std::string& value) { FCurrProject = value; }
  void SetChanged(bool value) { FChanged = value; }

  // The project list.
  TProjectList& Projects() { return FProjects; }
  void ListProjects();
  // Adds the entry of the folder name, loading its Project.dat when there is
  // one; a file that cannot be read fails after the entry was added (inactive).
  TProjectEntry& AddProject(const std::string& name);
  // The new-project dialog's OK: the project created and its entry added (see
  // CreateProject).
  TProjectEntry& CreateProject(const TNewProjectFields& fields, const TConfirm& confirm = {});
  // The name of the project created last; empty before any was.
  const std::string& CreatedProject() const { return FCreatedProject; }
  void ClearProjects();
  // The list's selection changed: the entry selected now, if exactly one is.
  void SelectionChanged(TProjectEntry* selected);
  TProjectEntry* Selected() const { return FSelected; }
  // Removes an entry (the selection goes with it).
  void RemoveProject(TProjectEntry& entry);

  // The crawl as the window runs it.
  TCrawl& Crawl() { return FCrawl; }
  const TCrawlSettings& CrawlSettings() const { return FSettings; }
  // One tick of the page timer: the delivered pages, then the index page when
  // the shown project's folder changed. Does nothing before start-up has set
  // the folders and read the settings, or while an error box is open. An error
  // reaches the caller once; the same error of the same page or of the index
  // page is not reported again.
  void Tick();
  // At close, with the hourglass: the finished jobs and projects retired.
  void CompleteJobs();
  // How far each active project has come, as far as the job states read so
  // far tell.
  const TJobProgress& Progress() const { return FProgress; }
  // Reads a few more job states (at most 64), and the selected project's
  // start page's state until it is finished; then status panel 1 says why
  // that start page failed, if it did. False when no download manager is
  // installed to ask: nothing is read then, and nothing reported.
  bool RefreshProgress();
  // Whether the selected project is active and has jobs seen failed.
  bool CanRetrySelected() const;
  // Every failed job of the selected active project submitted again, with
  // the hourglass; returns how many were.
  int RetrySelected();
  // The selected project disabled, with the hourglass.
  void DisableSelected();
  // The selected project deleted: the watcher stopped, the picture pane
  // blanked, the project disabled and its folder moved to the trash, its
  // entry removed.
  void DeleteSelected();
  // Rewrites the index page for the shown project (none: a page without
  // pictures) and returns the picture count; refreshes the index pane when asked,
  // ignoring a failing refresh.
  int RebuildIndex(bool refresh);

  // The panes.
  void ShowFile(const std::string& path, TPane pane);
  void ShowIndex(const std::string& path) { ShowFile(path, TPane::Index); }
  void ShowPicture(const std::string& path);
  // The index pane is about to navigate to url: true (cancel) for everything but
  // the index page itself, which goes to the picture pane instead.
  bool BeforeIndexNavigate(const std::string& url);
  // Shows the picture a step leads to among the shown project's pictures, in
  // the index page's order, in the picture pane, or full screen (the picture
  // pane then catches up when the viewer closes: see ShowPicture). False when
  // the project shows no pictures.
  bool StepPicture(TPictureStep step, bool fullScreen = false);
  // Status panel 2: what the picture pane shows, when it is one of the index
  // page's pictures ("12 of 48 — name.jpg, 1920 x 1080, 412 KB"); else empty.
  std::string PictureStatus(const std::string& shown) const;

  // Where the window stood when it was last closed, as the settings file
  // keeps it; none at the first start. Written with the settings when known.
  const std::optional<TWindowPlacement>& WindowPlacement() const { return FWindow; }
  void SetWindowPlacement(const TWindowPlacement& value) { FWindow = value; }

  // Start-up has set the folders and read the settings: the page timer may work.
  bool Ready() const { return FReady; }

  const std::string& ProgramDir() const { return FProgramDir; }
  const std::string& DataDir() const { return FDataDir; }
  std::string SettingsFile() const;
  std::string HelpFile() const;
  const std::string& ProjDir() const { return FSettings.ProjDir; }
  const std::string& TempDir() const { return FSettings.TempDir; }
  const std::string& IndexFile() const { return FIndexFile; }
  const std::string& ImgExt() const { return FSettings.ImgExt; }
  const std::string& PageExt() const { return FSettings.PageExt; }
  int ThumbSize() const { return FThumbSize; }
  bool ModernWeb() const { return FSettings.ModernWeb; }
  const std::string& CurrProject() const { return FCurrProject; }
  const std::string& PictureFile() const { return FPictureFile; }
  bool Changed() const { return FChanged; }
  // The shown project's folder with a trailing separator; empty when none is shown.
  std::string CurrFolder() const;

 private:
  int MakeIndex(const std::string& folder);
  // Status panel 1: the start page of the selected entry while it is active,
  // and why it failed when it did.
  void ShowStartUrl();
  std::string StartPageText(const TProj& proj);
  // The index of the picture path among the index page's pictures.
  std::optional<std::size_t> IndexOfPicture(const std::string& path) const;
  // The pictures after and before the one a pane shows, decoded ahead.
  void PrefetchNeighbours(const std::string& shown, TPane pane);

  // The list's changes reach the view; a change of the selected entry (Disable)
  // shows in status panel 1 too.
  void EntriesCleared() override { FView.EntriesCleared(); }
  void EntryAdded(int index) override { FView.EntryAdded(index); }
  void EntryRemoved(int index) override { FView.EntryRemoved(index); }
  void EntryChanged(int index) override;

  TMainView& FView;
  const std::string FProgramDir;
  const std::string FExeName;
  const std::string FDataDir;
  // The projects directory, Temp folder, extension lists and https option.
  TCrawlSettings FSettings;
  std::string FIndexFile;
  int FThumbSize = 0;
  std::string FCurrProject;
  std::string FPictureFile;
  bool FChanged = false;
  bool FReady = false;
  TProjectList FProjects;
  TProjectEntry* FSelected = nullptr;
  TJobQueue& FJobs;
  TCrawl FCrawl;
  TJobProgress FProgress;
  // The reason the start page's job failed, read once per job.
  std::string FReasonJobId, FReason;
  std::string FCreatedProject;
  std::optional<TWindowPlacement> FWindow;
  // The pictures the index page lists, in its order.
  std::vector<std::string> FIndexPictures;
  // The index page's failures to be written.
  TReportOnce FIndexFailures;
};

}  // namespace pictaro
