/*
 * Runs the main window's logic without touching a widget: handlers change the settings, the
 * selection and the shown project here, and what must be seen goes out through FView. Selecting,
 * resizing thumbnails, deleting and the timer's tick go through MakeIndex, which writes the index
 * page and refills FIndexPictures; stepping, prefetching and the picture's status text work from
 * that list. FSelected is the list's entry, FCurrProject the name the panes show, and the two can
 * differ. SetUpFolders has to come before LoadSettings and ShowEmptyIndex, since both can write
 * the index page.
 */
#include "shell/core/MainState.h"

#include <algorithm>
#include <exception>
#include <filesystem>

#include "gallery/Indexer.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

constexpr const char* SettingsSection = "Options";

}  // namespace

// Members are initialized in the order the header declares them: FProgramDir is filled before
// FDataDir falls back on it (the parameter is moved from by then), and FSettings and FProjects
// exist before FCrawl is given them.
TMainState::TMainState(TMainView& view, std::string programDir, std::string exeName,
                       TJobQueue& jobs, std::string dataDir)
    : FView(view),
      FProgramDir(std::move(programDir)),
      FExeName(std::move(exeName)),
      FDataDir(dataDir.empty() ? FProgramDir : std::move(dataDir)),
      FProjects(this),
      FJobs(jobs),
      FCrawl(FProjects, FSettings, jobs) {}

std::string TMainState::SettingsFile() const {
  return FDataDir + platform::PathDelim + platform::ChangeFileExt(FExeName, ".ini");
}

std::string TMainState::HelpFile() const {
  return FProgramDir + platform::PathDelim + platform::ChangeFileExt(FExeName, ".htm");
}

std::string TMainState::CurrFolder() const {
  // Only a project's own folder is ever tidied: with no project shown, the page
  // is built without pictures rather than for the projects directory itself.
  if (FCurrProject.empty()) return {};
  return FSettings.ProjectFolder(FCurrProject);
}

void TMainState::SetUpFolders() {
  FSettings.TempDir = FDataDir + platform::PathDelim + "Temp" + platform::PathDelim;
  platform::ForceDirectories(FSettings.TempDir);
  FIndexFile = FDataDir + platform::PathDelim + "PicIdx.htm";
}

void TMainState::ShowEmptyIndex() {
  MakeIndex("");
  ShowIndex(FIndexFile);
  ShowPicture("");
}

void TMainState::LoadSettings() {
  const platform::IniFile settings(SettingsFile());
  std::string projDir;
  std::exception_ptr failure;
  try {
    projDir = settings.ReadString(SettingsSection, "ProjDir", "");
    // The extension lists come before the thumbnail size, because SetThumbSize builds the index
    // page with them.
    SetImgExt(settings.ReadString(SettingsSection, "ImgExt", DefaultImgExt));
    SetPageExt(settings.ReadString(SettingsSection, "PageExt", DefaultPageExt));
    SetThumbSize(settings.ReadInteger(SettingsSection, "ThumbSize", DefaultThumbSize));
    // Only 1 turns it on: anything else, a number or not, reads as 0.
    SetModernWeb(settings.ReadInteger(SettingsSection, "ModernWeb", 0) == 1);
    FWindow = ReadWindowPlacement(settings);
  } catch (...) {
    // A failing read skips the settings after it, which keep the values they had. The error is
    // held until the projects are listed and FReady is set, then thrown on.
    failure = std::current_exception();
  }
  // The projects are listed from the folder read, even when a later step failed.
  SetProjDir(projDir);
  FReady = true;
  if (failure) std::rethrow_exception(failure);
}

void TMainState::SaveSettings() const {
  const platform::IniFile settings(SettingsFile());
  settings.WriteString(SettingsSection, "ProjDir", FSettings.ProjDir);
  settings.WriteString(SettingsSection, "ImgExt", FSettings.ImgExt);
  settings.WriteString(SettingsSection, "PageExt", FSettings.PageExt);
  settings.WriteInteger(SettingsSection, "ThumbSize", FThumbSize);
  settings.WriteInteger(SettingsSection, "ModernWeb", FSettings.ModernWeb ? 1 : 0);
  if (FWindow) WriteWindowPlacement(settings, *FWindow);
}

void TMainState::SetProjDir(const std::string& value) {
  std::string& projDir = FSettings.ProjDir;
  // Compared with the stored form, which ends in a separator. While nothing is stored yet, even an
  // empty value goes on and gets the default folder under the data directory.
  if (!projDir.empty() && value == projDir) return;
  projDir = value.empty() ? FDataDir + platform::PathDelim + "Projects" : value;
  if (projDir.back() != platform::PathDelim) projDir += platform::PathDelim;
  // A folder that cannot be created is not reported: the list then stays empty.
  platform::ForceDirectories(projDir);
  ListProjects();
}

void TMainState::SetImgExt(const std::string& value) { FSettings.ImgExt = UpperAscii(value); }

void TMainState::SetPageExt(const std::string& value) { FSettings.PageExt = UpperAscii(value); }

void TMainState::SetThumbSize(int value) {
  // FThumbSize is 0 until a first size is set; that time the index page is written but the pane is
  // not reloaded.
  const bool wasUnset = FThumbSize == 0;
  if (value == FThumbSize) return;
  // The sum is made as long long, because the largest int plus the margin would overflow. A size
  // of 64 gives a width of 92, and -100 gives 0.
  FThumbSize = value;
  // Any size the settings file holds is kept; the pane only takes a width.
  FView.SetIndexPaneWidth(static_cast<int>(std::clamp<long long>(
      static_cast<long long>(value) + IndexPaneMargin, 0, IndexPaneWidthMax)));
  MakeIndex(CurrFolder());
  if (!wasUnset) {
    try {
      FView.RefreshIndex();
    } catch (...) {
    }
  }
}

void TMainState::ListProjects() {
  ClearProjects();
  const auto updating = FView.BeginListUpdate();
  FProjects.AddFolders(FSettings.ProjDir,
                       [this](const std::string& error) { FView.ReportError(error); });
}

TProjectEntry& TMainState::AddProject(const std::string& name) {
  return FProjects.AddFolder(FSettings.ProjDir, name);
}

TProjectEntry& TMainState::CreateProject(const TNewProjectFields& fields, const TConfirm& confirm) {
  TProjectEntry& entry = pictaro::CreateProject(FProjects, FSettings, fields, FJobs, confirm);
  FCreatedProject = entry.Caption;
  return entry;
}

void TMainState::ClearProjects() {
  const auto updating = FView.BeginListUpdate();
  FSelected = nullptr;
  FProjects.Clear();
}

void TMainState::RemoveProject(TProjectEntry& entry) {
  if (FSelected == &entry) FSelected = nullptr;
  FProjects.Remove(entry);
}

void TMainState::SelectionChanged(TProjectEntry* selected) {
  FView.SetStatusText(1, "");
  FSelected = selected;
  // With nothing selected the panes keep the project they show, and FCurrProject with it; only the
  // start URL's text and the selection are gone.
  if (!selected) return;
  if (selected->Caption != FCurrProject) {
    FCurrProject = selected->Caption;
    MakeIndex(CurrFolder());
    ShowIndex(FIndexFile);
    FView.WatchFolder(FSettings.ProjDir + FCurrProject);
  }
  // The start URL is shown again when the project already shown is selected anew.
  ShowStartUrl();
}

void TMainState::ShowStartUrl() {
  const bool shown =
      FSelected && FSelected->Active() && FSelected->Proj && FSelected->Proj->Links.Count() > 0;
  FView.SetStatusText(1, shown ? StartPageText(*FSelected->Proj) : "");
}

void TMainState::EntryChanged(int index) {
  FView.EntryChanged(index);
  if (index >= 0 && &FProjects.Items(index) == FSelected) ShowStartUrl();
}

std::string TMainState::StartPageText(const TProj& proj) {
  const TLink& start = proj.Links.Items(0);
  try {
    // The state is asked for only while the link is not done and no finished state was seen. Note
    // keeps only a finished one, so a running job is asked about again next time.
    if (!start.Done && !FProgress.FinishedState(start)) {
      FProgress.Note(start.JobId, FJobs.State(start.JobId));
    }
    // An empty optional differs from jsFailed too, so an unfinished job, or a link marked done
    // earlier, shows the plain address.
    if (FProgress.FinishedState(start) != jsFailed) return start.Url;
    // The download manager writes the state before the log: an empty reason
    // is asked again.
    if (FReasonJobId != start.JobId || FReason.empty()) {
      FReason = FJobs.FailureReason(start.JobId);
      FReasonJobId = start.JobId;
    }
  } catch (const Exception&) {
    return start.Url;  // no download manager to ask
  }
  return start.Url + " \u2014 the start page failed" + (FReason.empty() ? "" : ": " + FReason);
}

bool TMainState::RefreshProgress() {
  try {
    FProgress.Refresh(FProjects, [this](const std::string& jobId) { return FJobs.State(jobId); });
  } catch (const Exception&) {
    return false;  // no download manager installed
  }
  ShowStartUrl();
  return true;
}

bool TMainState::CanRetrySelected() const {
  return FSelected && FSelected->Active() && FSelected->Proj && FProgress.Of(*FSelected).Failed > 0;
}

int TMainState::RetrySelected() {
  if (!FSelected) return 0;
  int count = 0;
  {
    const auto busy = FView.Busy();
    count = FCrawl.RetryFailed(*FSelected);
  }
  ShowStartUrl();
  return count;
}

void TMainState::Tick() {
  // A tick given up here leaves FChanged as it is, so the index page is still rebuilt on a later
  // one.
  if (!FReady || FView.ErrorBoxShowing()) return;
  // 1. The delivered pages.
  FCrawl.ProcessPages();
  // 2. The index page, once however many changes the watcher saw.
  if (FChanged) {
    // Cleared before the work: a change reported while the page is being written counts for the
    // next tick, and a failed attempt is not repeated until another change is reported.
    FChanged = false;
    FIndexFailures.Attempt(FIndexFile, FIndexFile, [this] { RebuildIndex(true); });
  }
}

void TMainState::CompleteJobs() {
  const auto busy = FView.Busy();
  FCrawl.CompleteJobs();
}

void TMainState::DisableSelected() {
  if (!FSelected) return;
  const auto busy = FView.Busy();
  FCrawl.DisableProject(*FSelected);
}

void TMainState::DeleteSelected() {
  TProjectEntry* entry = FSelected;
  if (!entry) return;
  FView.StopWatching();
  FCurrProject.clear();
  ShowFile("about:blank", TPane::Picture);
  {
    const auto busy = FView.Busy();
    FCrawl.DeleteProject(*entry);
  }
  // Nothing of the project stays in view: the panes show no project until
  // another entry is selected (removing this one may select the next).
  FSelected = nullptr;
  MakeIndex("");
  ShowIndex(FIndexFile);
  ShowStartUrl();
  // Last, because the view may answer by selecting the next entry: done earlier, that project's
  // index page and start URL would be overwritten by the empty ones.
  RemoveProject(*entry);
}

int TMainState::RebuildIndex(bool refresh) {
  const int count = MakeIndex(CurrFolder());
  if (refresh) {
    try {
      FView.RefreshIndex();
    } catch (...) {
    }
  }
  return count;
}

int TMainState::MakeIndex(const std::string& folder) {
  TIndexPageOptions options;
  options.IndexFile = FIndexFile;
  options.ImgExt = FSettings.ImgExt;
  options.CountLimit = FSelected && FSelected->Proj ? FSelected->Proj->CurrImages : 0;
  options.SetStatusText = [this](const std::string& text) { FView.SetStatusText(0, text); };
  // FIndexPictures is refilled through this pointer while the page is made, so the shown picture's
  // status is worked out only afterwards.
  options.Listed = &FIndexPictures;
  const int count = MakeIndexPage(folder, FThumbSize, options);
  // The picture shown may have another place among the pictures now.
  FView.SetStatusText(2, PictureStatus(FPictureFile));
  return count;
}

void TMainState::ShowFile(const std::string& path, TPane pane) {
  // A path that is no existing file becomes a blank page. For a pane other than the index, that
  // still reaches Prefetch with an empty list, which replaces the earlier wishes.
  const std::string target = platform::FileExists(path) ? path : "about:blank";
  FView.Navigate(pane, target);
  if (pane == TPane::Picture) FView.SetStatusText(2, PictureStatus(target));
  if (pane != TPane::Index) PrefetchNeighbours(target, pane);
}

void TMainState::ShowPicture(const std::string& path) {
  FPictureFile = path;
  ShowFile(path, TPane::Picture);
}

bool TMainState::BeforeIndexNavigate(const std::string& url) {
  // Searched for anywhere in the address and without regard to ASCII case, so a scheme in front or
  // an anchor behind still counts as the index page.
  if (UpperAscii(url).find(UpperAscii(FIndexFile)) != std::string::npos) return false;
  ShowPicture(url);
  return true;
}

std::optional<std::size_t> TMainState::IndexOfPicture(const std::string& path) const {
  const std::string folder = CurrFolder();
  // The path must start with the folder and go on after it: with "/p/Cats/" shown, "/p/Cats/a.jpg"
  // is looked up as "a.jpg". An empty folder would be a prefix of every path, hence its own test.
  if (folder.empty() || path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
    return std::nullopt;
  const auto found = std::find(FIndexPictures.begin(), FIndexPictures.end(),
                               std::string_view(path).substr(folder.size()));
  if (found == FIndexPictures.end()) return std::nullopt;
  return static_cast<std::size_t>(found - FIndexPictures.begin());
}

bool TMainState::StepPicture(TPictureStep step, bool fullScreen) {
  const auto next = PictureAfterStep(FIndexPictures.size(), IndexOfPicture(FPictureFile), step);
  if (!next) return false;
  const std::string path = CurrFolder() + FIndexPictures[*next];
  if (path == FPictureFile) return true;  // at the end already
  if (!fullScreen) {
    ShowPicture(path);
    return true;
  }
  // Remembered without touching the picture pane, so the next full-screen step starts from this
  // picture.
  FPictureFile = path;
  ShowFile(path, TPane::FullScreen);
  return true;
}

void TMainState::PrefetchNeighbours(const std::string& shown, TPane pane) {
  // Something else shown: nothing is wished for ahead any more.
  std::vector<std::string> neighbours;
  if (const auto index = IndexOfPicture(shown)) {
    for (const TPictureStep step : {TPictureStep::psNext, TPictureStep::psPrevious}) {
      const auto neighbour = PictureAfterStep(FIndexPictures.size(), index, step);
      // At either end a step stays where it is, and the shown picture is not its own neighbour:
      // the first of three has only the second.
      if (neighbour && *neighbour != *index)
        neighbours.push_back(CurrFolder() + FIndexPictures[*neighbour]);
    }
  }
  FView.Prefetch(pane, neighbours);
}

std::string TMainState::PictureStatus(const std::string& shown) const {
  const auto index = IndexOfPicture(shown);
  if (!index) return {};
  const TMainView::TPictureSize size = FView.PictureSize(shown);
  std::error_code error;
  // The error_code form does not throw when the file has vanished since the page was made; its
  // size then reads as 0 bytes.
  const std::uintmax_t bytes = std::filesystem::file_size(shown, error);
  return DescribePicture(*index + 1, FIndexPictures.size(), FIndexPictures[*index], size.Width,
                         size.Height, error ? 0 : bytes);
}

}  // namespace pictaro
