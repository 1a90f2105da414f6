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

// The keys of the links, one after another: ASCII keys when the collation has
// them and every link is ASCII (the links of nearly every page), the
// collation's keys otherwise.
void TLinkList::MakeKeys(std::string& keys, std::vector<TKeyRef>& refs) {
  if (!FCollation) FCollation = std::make_unique<TLinkCollation>();
  refs.reserve(FDistinct.Count());
  if (FCollation->HasAsciiKeys()) {
    keys.reserve(FDistinct.Bytes());
    for (std::size_t i = 0; i < FDistinct.Count(); ++i) {
      const std::size_t begin = keys.size();
      if (!FCollation->AppendAsciiKey(keys, FDistinct.Url(i))) break;
      refs.push_back({begin, keys.size(), i});
    }
    if (refs.size() == FDistinct.Count()) return;
    keys.clear();
    refs.clear();
  }
  keys.reserve(2 * FDistinct.Bytes() + 16 * FDistinct.Count());
  for (std::size_t i = 0; i < FDistinct.Count(); ++i) {
    const std::size_t begin = keys.size();
    FCollation->AppendKey(keys, FDistinct.Url(i));
    refs.push_back({begin, keys.size(), i});
  }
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
  std::string keys;
  std::vector<TKeyRef> refs;
  MakeKeys(keys, refs);
  SortByKeys(keys, refs);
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
