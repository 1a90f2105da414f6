#include "shell/core/MainState.h"

#include <exception>

#include "gallery/Indexer.h"
#include "platform/Exception.h"
#include "platform/Files.h"
#include "platform/Profile.h"
#include "platform/Text.h"

namespace pictaro {

namespace {

constexpr const char* SettingsSection = "Options";

}  // namespace

TMainState::TMainState(TMainView& view, std::string programDir, std::string exeName)
    : TMainState(view, programDir, std::move(exeName), programDir) {}

TMainState::TMainState(TMainView& view, std::string programDir, std::string exeName,
                       std::string dataDir)
    : FView(view),
      FProgramDir(std::move(programDir)),
      FExeName(std::move(exeName)),
      FDataDir(std::move(dataDir)),
      FProjects(view) {}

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
  return FProjDir + FCurrProject + platform::PathDelim;
}

void TMainState::SetUpFolders() {
  FTempDir = FDataDir + platform::PathDelim + "Temp" + platform::PathDelim;
  platform::ForceDirectories(FTempDir);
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
    FImgExt = UpperAscii(settings.ReadString(SettingsSection, "ImgExt", DefaultImgExt));
    FPageExt = UpperAscii(settings.ReadString(SettingsSection, "PageExt", DefaultPageExt));
    SetThumbSize(settings.ReadInteger(SettingsSection, "ThumbSize", DefaultThumbSize));
    // Only 1 turns it on: anything else, a number or not, reads as 0.
    FModernWeb = settings.ReadInteger(SettingsSection, "ModernWeb", 0) == 1;
  } catch (...) {
    failure = std::current_exception();
  }
  // The projects are listed from the folder read, even when a later step failed.
  SetProjDir(projDir);
  FReady = true;
  if (failure) std::rethrow_exception(failure);
}

void TMainState::SaveSettings() const {
  const platform::IniFile settings(SettingsFile());
  settings.WriteString(SettingsSection, "ProjDir", FProjDir);
  settings.WriteString(SettingsSection, "ImgExt", FImgExt);
  settings.WriteString(SettingsSection, "PageExt", FPageExt);
  settings.WriteInteger(SettingsSection, "ThumbSize", FThumbSize);
  settings.WriteInteger(SettingsSection, "ModernWeb", FModernWeb ? 1 : 0);
}

void TMainState::SetProjDir(const std::string& value) {
  if (!FProjDir.empty() && value == FProjDir) return;
  FProjDir = value.empty() ? FDataDir + platform::PathDelim + "Projects" : value;
  if (FProjDir.back() != platform::PathDelim) FProjDir += platform::PathDelim;
  // A folder that cannot be created is not reported: the list then stays empty.
  platform::ForceDirectories(FProjDir);
  ListProjects();
}

void TMainState::SetThumbSize(int value) {
  const bool wasUnset = FThumbSize == 0;
  if (value == FThumbSize) return;
  FThumbSize = value;
  FView.SetIndexPaneWidth(value + IndexPaneMargin);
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
  for (const platform::DirEntry& entry : platform::ListDirectory(FProjDir)) {
    if (!entry.IsDir) continue;
    // A Project.dat that cannot be read leaves its entry inactive; the listing
    // goes on with the other folders.
    try {
      AddProject(entry.Name);
    } catch (const std::exception& e) {
      FView.ReportError(e.what());
    }
  }
}

TProjectEntry& TMainState::AddProject(const std::string& name) {
  TProjectEntry& entry = FProjects.Add(name);
  const std::string projectFile = FProjDir + name + platform::PathDelim + "Project.dat";
  if (platform::FileExists(projectFile)) FProjects.SetProject(entry, LoadProject(projectFile));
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
  if (!selected) return;
  if (selected->Caption != FCurrProject) {
    FCurrProject = selected->Caption;
    MakeIndex(CurrFolder());
    ShowIndex(FIndexFile);
    FView.WatchFolder(FProjDir + FCurrProject);
  }
  // The start URL is shown again when the project already shown is selected anew.
  if (selected->Active() && selected->Proj && selected->Proj->Links.Count() > 0) {
    FView.SetStatusText(1, selected->Proj->Links.Items(0).Url);
  }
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
  options.ImgExt = FImgExt;
  options.CountLimit = FSelected && FSelected->Proj ? FSelected->Proj->CurrImages : 0;
  options.SetStatusText = [this](const std::string& text) { FView.SetStatusText(0, text); };
  return MakeIndexPage(folder, FThumbSize, options);
}

void TMainState::ShowFile(const std::string& path, TPane pane) {
  FView.Navigate(pane, platform::FileExists(path) ? path : "about:blank");
}

void TMainState::ShowPicture(const std::string& path) {
  FPictureFile = path;
  ShowFile(path, TPane::Picture);
}

bool TMainState::BeforeIndexNavigate(const std::string& url) {
  if (UpperAscii(url).find(UpperAscii(FIndexFile)) != std::string::npos) return false;
  ShowPicture(url);
  return true;
}

}  // namespace pictaro
