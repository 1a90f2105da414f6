// The project list model: one entry per project folder, in the order the entries
// were added. An entry is active (image index 1) while the project it holds was
// loaded from its Project.dat and not retired since; a disabled entry keeps its
// project object but is inactive. The list widget mirrors this model through the
// observer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "projects/Proj.h"

namespace pictaro {

struct TProjectEntry {
  std::string Caption;          // the project's folder name
  std::unique_ptr<TProj> Proj;  // loaded from Project.dat; none when never loaded
  int ImageIndex = 0;           // 1 active, 0 inactive

  bool Active() const { return ImageIndex == 1; }
};

// What the list widget is told, so it shows the model.
class TProjectListObserver {
 public:
  virtual ~TProjectListObserver() = default;
  virtual void EntriesCleared() = 0;
  virtual void EntryAdded(int index) = 0;
  virtual void EntryRemoved(int index) = 0;
  virtual void EntryChanged(int index) = 0;
};

class TProjectList {
 public:
  // observer: told of every change; none when nothing shows the list.
  explicit TProjectList(TProjectListObserver* observer = nullptr) : FObserver(observer) {}

  int Count() const { return static_cast<int>(FEntries.size()); }
  TProjectEntry& Items(int index) { return *FEntries.at(static_cast<size_t>(index)); }
  const TProjectEntry& Items(int index) const { return *FEntries.at(static_cast<size_t>(index)); }
  // The index of the entry, -1 when it is not in the list.
  int IndexOf(const TProjectEntry* entry) const;
  // The first entry with the caption, nullptr when there is none.
  TProjectEntry* Find(const std::string& caption);

  // Appends an inactive entry and returns it.
  TProjectEntry& Add(const std::string& caption);
  // Appends the entry of the project folder name under projDir (which ends
  // with the separator), active with its Project.dat when there is one. A file
  // that cannot be read fails after the entry was added (inactive).
  TProjectEntry& AddFolder(const std::string& projDir, const std::string& name);
  // Appends an entry for every folder of projDir that a listing shows (hidden
  // folders and links are not shown), in the listing's order. A Project.dat
  // that cannot be read leaves its entry inactive, and its error goes to
  // reportError; the listing goes on with the other folders.
  void AddFolders(const std::string& projDir,
                  const std::function<void(const std::string& error)>& reportError);
  // Makes the entry active with its project, or inactive (keeping its project).
  void SetProject(TProjectEntry& entry, std::unique_ptr<TProj> proj);
  void SetImageIndex(TProjectEntry& entry, int imageIndex);
  // Removes the entry, freeing its project.
  void Remove(TProjectEntry& entry);
  // Frees every project and removes every entry.
  void Clear();

  // Every active entry in list order (a copy: callers may change the list).
  std::vector<TProjectEntry*> ActiveEntries() const;

 private:
  void Tell(void (TProjectListObserver::*change)(int), int index) const {
    if (FObserver) (FObserver->*change)(index);
  }

  TProjectListObserver* FObserver;
  std::vector<std::unique_ptr<TProjectEntry>> FEntries;
};

}  // namespace pictaro
