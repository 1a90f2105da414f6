// The distinct links of a page, in a case-insensitive, locale-aware order.
// Links that differ only in letter case are one link (the form found first
// stays); links whose bytes differ in any other way stay apart. Each link
// carries the tag index of its last occurrence. Occurrences are collected as
// they come and sorted once, on the first read, so a page of n links costs
// O(n log n).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/DistinctLinks.h"
#include "html/KeySort.h"
#include "html/LinkCollation.h"

namespace pictaro {

class TLinkList {
 public:
  TLinkList();
  ~TLinkList();
  TLinkList(const TLinkList&) = delete;
  TLinkList& operator=(const TLinkList&) = delete;

  // Records one occurrence of link, whose tag text has index tag; only a new
  // link is copied.
  void Add(std::string_view link, int tag);
  void Clear();

  // The reads sort what was added since the last read.
  [[nodiscard]] int Count() {
    if (FPending) Sort();
    return static_cast<int>(FSorted.size());
  }
  // Entry index of the sorted list; index must be in 0 .. Count() - 1.
  [[nodiscard]] const std::string& Url(int index) {
    if (FPending) Sort();
    return *FSorted[static_cast<std::size_t>(index)].Url;
  }
  [[nodiscard]] int Tag(int index) {
    if (FPending) Sort();
    return FSorted[static_cast<std::size_t>(index)].Tag;
  }

 private:
  struct Entry {
    const std::string* Url;
    int Tag;
  };

  void Sort();
  std::string_view MakeKeys();
  void BreakTies(std::vector<TKeyRef>& refs, std::size_t first, std::size_t last);

  std::unique_ptr<TLinkCollation> FCollation;  // made on the first sort
  TDistinctLinks FDistinct;
  std::vector<Entry> FSorted;
  std::string FKeys;  // the sort's keys and their places, kept for the next page
  std::vector<TKeyRef> FRefs;
  std::string FFolded;  // a link being compared, case-folded
  bool FPending = false;
};

}  // namespace pictaro
