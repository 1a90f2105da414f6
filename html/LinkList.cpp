#include "html/LinkList.h"

#include <algorithm>
#include <utility>

namespace pictaro {

TLinkList::TLinkList() = default;
TLinkList::~TLinkList() = default;

void TLinkList::Add(std::string_view link, int tag) {
  FDistinct.Add(link, tag);
  FPending = true;
}

void TLinkList::Clear() {
  FDistinct.Clear();
  FSorted.clear();
  FPending = false;
}

// The keys of the links, one after another in FKeys, and their places in
// FRefs: ASCII keys when the collation has them and every link is ASCII (the
// links of nearly every page), the collation's keys otherwise. Both buffers
// are kept from page to page; the one of ASCII keys only grows, so it is not
// cleared for every page.
std::string_view TLinkList::MakeKeys() {
  if (!FCollation) FCollation = std::make_unique<TLinkCollation>();
  FRefs.clear();
  FRefs.reserve(FDistinct.Count());
  if (FCollation->HasAsciiKeys()) {
    // An ASCII key is never longer than its link.
    if (FKeys.size() < FDistinct.Bytes()) FKeys.resize(FDistinct.Bytes());
    char* const keys = FKeys.data();
    char* out = keys;
    std::size_t i = 0;
    for (; i < FDistinct.Count(); ++i) {
      char* const end = FCollation->WriteAsciiKey(out, FDistinct.Url(i));
      if (end == nullptr) break;
      FRefs.push_back(
          {static_cast<std::size_t>(out - keys), static_cast<std::size_t>(end - keys), i});
      out = end;
    }
    if (i == FDistinct.Count()) return {keys, static_cast<std::size_t>(out - keys)};
    FRefs.clear();
  }
  FKeys.clear();
  FKeys.reserve(2 * FDistinct.Bytes() + 16 * FDistinct.Count());
  for (std::size_t i = 0; i < FDistinct.Count(); ++i) {
    const std::size_t begin = FKeys.size();
    FCollation->AppendKey(FKeys, FDistinct.Url(i));
    FRefs.push_back({begin, FKeys.size(), i});
  }
  return FKeys;
}

// Links the collation cannot tell apart (invalid UTF-8 sequences, which it
// reads as U+FFFD, or characters it ignores) are ordered, and told apart, by
// their folded bytes; equal ones stay in the order they were found. (Links
// with equal ASCII keys are exactly those with equal collation keys.)
void TLinkList::BreakTies(std::vector<TKeyRef>& refs, std::size_t first, std::size_t last) {
  std::vector<std::pair<std::string, std::size_t>> folded;  // folded link, item
  for (std::size_t i = first; i < last; ++i) {
    FoldCase(FDistinct.Url(refs[i].Item), FFolded);
    folded.emplace_back(FFolded, refs[i].Item);
  }
  std::sort(folded.begin(), folded.end());
  for (std::size_t i = 0; i < folded.size(); ++i) {
    refs[first + i].Item = folded[i].second;
    refs[first + i].SameAsPrevious = i > 0 && folded[i].first == folded[i - 1].first;
  }
}

void TLinkList::Sort() {
  SortByKeys(MakeKeys(), FRefs);
  std::vector<TKeyRef>& refs = FRefs;
  for (std::size_t first = 0; first < refs.size();) {
    std::size_t last = first + 1;
    while (last < refs.size() && refs[last].SameAsPrevious) ++last;
    if (last - first > 1) BreakTies(refs, first, last);
    first = last;
  }
  // Equal links come in the order their forms were found: the first stays,
  // and the link's tag is that of the last occurrence of any of its forms.
  FSorted.clear();
  FSorted.reserve(refs.size());
  for (const TKeyRef& ref : refs) {
    if (ref.SameAsPrevious) {
      FSorted.back().Tag = std::max(FSorted.back().Tag, FDistinct.Tag(ref.Item));
    } else {
      FSorted.push_back({&FDistinct.Url(ref.Item), FDistinct.Tag(ref.Item)});
    }
  }
  FPending = false;
}

}  // namespace pictaro
