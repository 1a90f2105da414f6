// The main window's state and the operations on it that need no window: the
// folders, the settings file, the thumbnail size, the project list and the
// selected project, and the two panes' navigation rules. The window forwards
// its handlers here; what must be shown is asked of the TMainView.
#pragma once

#include <optional>
#include <string>

#include "shell/core/MainView.h"
#include "shell/core/ProjectList.h"

namespace pictaro {

inline constexpr const char* DefaultImgExt = "GIF,JPG,JPEG,PNG,BMP,TIF,TIFF,PCX";
inline constexpr const char* DefaultPageExt = "HTM,HTML,ASP,PHTML,SHTML";
inline constexpr int DefaultThumbSize = 64;
// The index pane's panel is the thumbnail size plus this.
inline constexpr int IndexPaneMargin = 28;

class TMainState {
 public:
  // programDir: the program folder (no trailing separator); exeName: the
  // executable's file name, whose ".ini" and ".htm" siblings are the settings
  // file and the help page. dataDir: where the program's writable files live
  // (the settings file, Temp, PicIdx.htm and by default Projects); the program
  // folder itself unless the program is installed for everyone.
  TMainState(TMainView& view, std::string programDir, std::string exeName);
  TMainState(TMainView& view, std::string programDir, std::string exeName, std::string dataDir);
  TMainState(const TMainState&) = delete;
  TMainState& operator=(const TMainState&) = delete;

  // Start-up: FTempDir (created with its parents) and FIndexFile.
  void SetUpFolders();
  // Start-up: the empty index page of no project, shown in the index pane, and a
  // blank picture pane.
  void ShowEmptyIndex();

  void LoadSettings();
  // Fails with "Unable to write to %s" naming the settings file.
  void SaveSettings() const;
  void SetProjDir(const std::string& value);
  void SetThumbSize(int value);
  void SetImgExt(const std::string& value) { FImgExt = value; }
  void SetPageExt(const std::string& value) { FPageExt = value; }
  // "Follow https links and responsive pictures": the crawl and the new-project
  // dialog know https, and the crawl takes the pictures of srcset, data-src and
  // data-srcset. Off unless the settings file says 1.
  void SetModernWeb(bool value) { FModernWeb = value; }
  // The project shown in the panes: set by a new selection, emptied by a delete.
  void SetCurrProject(const std::string& value) { FCurrProject = value; }
  void SetChanged(bool value) { FChanged = value; }

  // The project list.
  TProjectList& Projects() { return FProjects; }
  void ListProjects();
  // Adds the entry of the folder name, loading its Project.dat when there is
  // one; a file that cannot be read fails after the entry was added (inactive).
  TProjectEntry& AddProject(const std::string& name);
  void ClearProjects();
  // The list's selection changed: the entry selected now, if exactly one is.
  void SelectionChanged(TProjectEntry* selected);
  TProjectEntry* Selected() const { return FSelected; }
  // Removes an entry (the selection goes with it).
  void RemoveProject(TProjectEntry& entry);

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
  const std::string& ProjDir() const { return FProjDir; }
  const std::string& TempDir() const { return FTempDir; }
  const std::string& IndexFile() const { return FIndexFile; }
  const std::string& ImgExt() const { return FImgExt; }
  const std::string& PageExt() const { return FPageExt; }
  int ThumbSize() const { return FThumbSize; }
  bool ModernWeb() const { return FModernWeb; }
  const std::string& CurrProject() const { return FCurrProject; }
  const std::string& PictureFile() const { return FPictureFile; }
  bool Changed() const { return FChanged; }
  // The shown project's folder with a trailing separator; empty when none is shown.
  std::string CurrFolder() const;

 private:
  int MakeIndex(const std::string& folder);

  TMainView& FView;
  const std::string FProgramDir;
  const std::string FExeName;
  const std::string FDataDir;
  std::string FProjDir;
  std::string FTempDir;
  std::string FIndexFile;
  std::string FImgExt;
  std::string FPageExt;
  int FThumbSize = 0;
  bool FModernWeb = false;
  std::string FCurrProject;
  std::string FPictureFile;
  bool FChanged = false;
  bool FReady = false;
  TProjectList FProjects;
  TProjectEntry* FSelected = nullptr;
};

}  // namespace pictaro
