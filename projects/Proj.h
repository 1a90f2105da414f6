// The project model: a project's limits and counters and every URL it has
// queued with the download manager, and its state file Project.dat.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace pictaro {

// One queued URL.
struct TLink {
  std::string Url;         // exactly as handed to the download manager
  std::int32_t Level = 0;  // 0 for the start page, parent's level + 1 otherwise
  std::string JobId;       // the download job fetching Url
  bool Done = false;       // the job has been seen finished
};

// The links of a project in the order they were added; never sorted, never
// shortened. A link stays at the same address while links are added after it.
class TLinks {
 public:
  TLink& Add();
  TLink& AddUrl(std::string_view url);
  // "List index out of bounds (%d)" outside 0..Count()-1.
  TLink& Items(int index);
  const TLink& Items(int index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // The first link, from index 0 on, whose Url (JobId) equals the argument byte
  // for byte; nullptr when there is none.
  TLink* FindUrl(std::string_view url);
  TLink* FindJobId(std::string_view jobId);

  void Clear() { FItems.clear(); }

 private:
  std::deque<TLink> FItems;
};

// One picture-grabbing task. Links[0] is the start URL.
struct TProj {
  TLinks Links;
  bool ScanUpper = false;  // recorded only; the crawl's scope rule does not use it
  std::int32_t MaxLevels = 0;
  std::int32_t MaxPages = 0;
  std::int32_t MaxImages = 0;
  std::int32_t CurrPages = 0;  // page jobs queued, the start page not counted
  std::int32_t CurrImages = 0;
};

// The most links a Project.dat may hold: far above what a project holds (its
// start page, 99 pages and 300 pictures), far below what would exhaust memory.
inline constexpr int ProjectLinksMax = 100000;

// The bytes of Project.dat for a project, and the project those bytes describe.
// ReadProject fails with the message the user reads ("Stream read error",
// "Error reading TProj.MaxPages: Invalid property value", ...); more than
// ProjectLinksMax links fail as "Error reading TProj.Links: Invalid property
// value".
std::string WriteProject(const TProj& proj);
std::unique_ptr<TProj> ReadProject(std::string_view bytes);

// Writes Project.dat atomically: after a failure ("Cannot create file %s") the
// previous file is untouched.
void SaveProject(const TProj& proj, const std::string& fileName);
// "Cannot open file %s" when the file cannot be read.
std::unique_ptr<TProj> LoadProject(const std::string& fileName);

}  // namespace pictaro
