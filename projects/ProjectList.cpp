/*
 * Keeps the entries and reports each change to the observer by index, after the change is made, so
 * the observer finds the list in its new state. AddFolders runs AddFolder for each directory,
 * which goes through Add and then SetProject, so a folder with a state file causes EntryAdded
 * followed by EntryChanged.
 */
#include "projects/ProjectList.h"

#include <exception>

#include "platform/Files.h"
#include "projects/ProjectFolder.h"

namespace pictaro {

int TProjectList::IndexOf(const TProjectEntry* entry) const {
  for (int i = 0; i < Count(); ++i) {
    if (FEntries[static_cast<size_t>(i)].get() == entry) return i;
  }
  return -1;
}

TProjectEntry* TProjectList::Find(const std::string& caption) {
  for (const auto& entry : FEntries) {
    if (entry->Caption == caption) return entry.get();
  }
  return nullptr;
}

TProjectEntry& TProjectList::Add(const std::string& caption) {
  // Each entry is its own allocation, so references handed out stay valid when the vector grows or
  // other entries are removed.
  FEntries.push_back(std::make_unique<TProjectEntry>());
  FEntries.back()->Caption = caption;
  Tell(&TProjectListObserver::EntryAdded, Count() - 1);
  return *FEntries.back();
}

TProjectEntry& TProjectList::AddFolder(const std::string& projDir, const std::string& name) {
  TProjectEntry& entry = Add(name);
  const std::string projectFile = ProjectFilePath(projDir, name);
  if (platform::FileExists(projectFile)) SetProject(entry, LoadProject(projectFile));
  return entry;
}

void TProjectList::AddFolders(const std::string& projDir,
                              const std::function<void(const std::string& error)>& reportError) {
  for (const platform::DirEntry& folder : platform::ListDirectory(projDir)) {
    if (!folder.IsDir) continue;
    // The try sits inside the loop so that one failing folder does not end the walk.
    try {
      AddFolder(projDir, folder.Name);
    } catch (const std::exception& error) {
      reportError(error.what());
    }
  }
}

void TProjectList::SetProject(TProjectEntry& entry, std::unique_ptr<TProj> proj) {
  // The entry's previous project is freed here; a null proj leaves the entry without one, whereas
  // SetImageIndex keeps it.
  entry.Proj = std::move(proj);
  entry.ImageIndex = entry.Proj ? 1 : 0;
  Tell(&TProjectListObserver::EntryChanged, IndexOf(&entry));
}

void TProjectList::SetImageIndex(TProjectEntry& entry, int imageIndex) {
  entry.ImageIndex = imageIndex;
  Tell(&TProjectListObserver::EntryChanged, IndexOf(&entry));
}

void TProjectList::Remove(TProjectEntry& entry) {
  // The index is taken before erasing, since afterwards entry refers to freed memory and could not
  // be looked up.
  const int index = IndexOf(&entry);
  if (index < 0) return;
  FEntries.erase(FEntries.begin() + index);
  Tell(&TProjectListObserver::EntryRemoved, index);
}

void TProjectList::Clear() {
  FEntries.clear();
  if (FObserver) FObserver->EntriesCleared();
}

// The vector is a copy but the entries still belong to the list, so a pointer dangles once its
// entry is removed.
std::vector<TProjectEntry*> TProjectList::ActiveEntries() const {
  std::vector<TProjectEntry*> active;
  for (const auto& entry : FEntries) {
    if (entry->Active()) active.push_back(entry.get());
  }
  return active;
}

}  // namespace pictaro
