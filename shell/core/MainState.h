// The main window's state and the operations on it that need no window: the
// folders, the settings file, the thumbnail size, the project list and the
// selected project, the two panes' navigation rules, and the crawl as the
// window runs it. The window forwards its handlers here; what must be shown is
// asked of the TMainView.
#pragma once

#include <string>

#include "crawl/Crawl.h"
#include "crawl/CrawlSettings.h"
#include "crawl/NewProject.h"
#include "crawl/ReportOnce.h"
#include "jobs/JobQueue.h"
#include "projects/ProjectFolder.h"
#include "projects/ProjectList.h"
#include "shell/core/MainView.h"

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
  // Status panel 1: the start page of the selected entry while it is active.
  void ShowStartUrl();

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
  // The index page's failures to be written.
  TReportOnce FIndexFailures;
};

}  // namespace pictaro
