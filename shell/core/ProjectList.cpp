/*
 * Keeps the entries in the order they were added and owns them, so a pointer or reference from
 * Find or Add holds until Remove or Clear. Changes made here reach FObserver after the list is
 * updated, by position, which IndexOf looks up by address and not by caption.
 */
#include "shell/core/ProjectList.h"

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
  FEntries.push_back(std::make_unique<TProjectEntry>());
  FEntries.back()->Caption = caption;
  FObserver.EntryAdded(Count() - 1);
  return *FEntries.back();
}

void TProjectList::SetProject(TProjectEntry& entry, std::unique_ptr<TProj> proj) {
  entry.Proj = std::move(proj);
  // A null proj takes the index back to 0, whatever SetImageIndex had set.
  entry.ImageIndex = entry.Proj ? 1 : 0;
  FObserver.EntryChanged(IndexOf(&entry));
}

void TProjectList::SetImageIndex(TProjectEntry& entry, int imageIndex) {
  entry.ImageIndex = imageIndex;
  FObserver.EntryChanged(IndexOf(&entry));
}

void TProjectList::Remove(TProjectEntry& entry) {
  // Looked up before the erase, which destroys entry; later entries then move down one position.
  const int index = IndexOf(&entry);
  if (index < 0) return;
  FEntries.erase(FEntries.begin() + index);
  FObserver.EntryRemoved(index);
}

void TProjectList::Clear() {
  FEntries.clear();
  FObserver.EntriesCleared();
}

std::vector<TProjectEntry*> TProjectList::ActiveEntries() const {
  std::vector<TProjectEntry*> active;
  for (const auto& entry : FEntries) {
    if (entry->Active()) active.push_back(entry.get());
  }
  return active;
}

}  // namespace pictaro
