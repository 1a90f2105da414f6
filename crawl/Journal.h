// The crawl's journal: the jobs a page is about to add to its project, written
// to a hidden file in the project folder before any of them is submitted and
// removed once Project.dat holds them. A crawl killed in between finds it at
// its next start and records the jobs it finds written (writing the others
// again under the same identifiers), so a job is never lost without its link
// nor submitted twice.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pictaro {

// The journal's file name in a project folder; hidden, so no listing of the
// program ever shows it.
inline constexpr const char* JournalName = ".Pictaro-journal";

struct TJournalEntry {
  std::string JobId;
  int Level = 0;
  bool IsImage = false;
  std::string Url;
  std::string LocalFile;

  bool operator==(const TJournalEntry&) const = default;
};

// The journal's bytes for the entries, and the entries those bytes describe;
// none when the bytes are not a whole journal.
std::string WriteJournal(const std::vector<TJournalEntry>& entries);
std::optional<std::vector<TJournalEntry>> ReadJournal(std::string_view bytes);

// Writes the journal file whole, in one atomic write; fails with "Cannot create
// file %s". It is not synced on its own: what a killed program wrote stays for
// its next start; a power cut may lose it, and the page is then read again.
void SaveJournal(const std::vector<TJournalEntry>& entries, const std::string& fileName);
// The journal file's entries; none when there is no journal or it is not whole.
std::optional<std::vector<TJournalEntry>> LoadJournal(const std::string& fileName);

}  // namespace pictaro
