#include "html/LinkList.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>

#include "html/KeySort.h"
#include "platform/Exception.h"

namespace pictaro {

namespace {

std::unique_ptr<icu::Collator> CreateCollator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(CollationLocale().c_str()), status));
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
  }
  if (U_FAILURE(status) || !collator) {
    throw Exception(Format("Cannot create the link collation (%s)", u_errorName(status)));
  }
  // Letter case is a third-level difference: comparing two levels ignores it.
  collator->setStrength(icu::Collator::SECONDARY);
  // Punctuation counts in every locale, so "b.html" comes before "bg.jpg".
  collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
  if (U_FAILURE(status)) {
    throw Exception(Format("Cannot create the link collation (%s)", u_errorName(status)));
  }
  return collator;
}

// The link with every valid UTF-8 character case-folded and every invalid
// byte kept as it is. Links equal after folding differ only in letter case.
void FoldCase(std::string_view link, std::string& folded) {
  folded.clear();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(link.data());
  const auto length = static_cast<std::int32_t>(link.size());
  std::int32_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      const char c = static_cast<char>(bytes[i++]);
      folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
      continue;
    }
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      folded.append(
          link.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
      continue;
    }
    std::uint8_t encoded[U8_MAX_LENGTH];
    std::int32_t size = 0;
    U8_APPEND_UNSAFE(encoded, size, u_foldCase(c, U_FOLD_CASE_DEFAULT));
    folded.append(reinterpret_cast<const char*>(encoded), static_cast<std::size_t>(size));
  }
}

// The part of a locale name before its code set or modifier ("de_DE.UTF-8@euro").
std::string_view LanguageAndTerritory(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

std::string CollationLocale() {
  for (const char* variable : {"LC_ALL", "LC_COLLATE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view name = LanguageAndTerritory(value);
    if (name == "C" || name == "POSIX") return "";
    return std::string(name);
  }
  return "";
}

TLinkList::TLinkList() = default;
TLinkList::~TLinkList() = default;

void TLinkList::Add(std::string link, int tag) {
  FDistinct.Add(std::move(link), tag);
  FPending = true;
}

void TLinkList::Clear() {
  FDistinct.Clear();
  FSorted.clear();
  FPending = false;
}

int TLinkList::Count() {
  if (FPending) Sort();
  return static_cast<int>(FSorted.size());
}

const std::string& TLinkList::Url(int index) {
  if (FPending) Sort();
  return *FSorted[static_cast<std::size_t>(index)].Url;
}

int TLinkList::Tag(int index) {
  if (FPending) Sort();
  return FSorted[static_cast<std::size_t>(index)].Tag;
}

// Appends the collation's sort key of the case-folded link. Folding first
// makes links that differ only in letter case one link in every locale (even
// where "I" and "i" are not a case pair).
void TLinkList::AppendSortKey(std::string& keys, std::string_view link) {
  if (!FCollator) FCollator = CreateCollator();
  FoldCase(link, FFolded);
  FUtf16.resize(FFolded.size());
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(FUtf16.data(), static_cast<std::int32_t>(FUtf16.size()), &length,
                       FFolded.data(), static_cast<std::int32_t>(FFolded.size()), 0xFFFD, nullptr,
                       &status);
  if (U_FAILURE(status)) length = 0;
  const std::size_t begin = keys.size();
  std::size_t room = 16 + 2 * FFolded.size();
  for (;;) {
    keys.resize(begin + room);
    const auto size = static_cast<std::size_t>(
        FCollator->getSortKey(FUtf16.data(), length, reinterpret_cast<std::uint8_t*>(&keys[begin]),
                              static_cast<std::int32_t>(room)));
    if (size <= room) {
      keys.resize(begin + size);
      break;
    }
    room = size;
  }
}

// Links the collation cannot tell apart (invalid UTF-8 sequences, which it
// reads as U+FFFD, or characters it ignores) are ordered, and told apart, by
// their folded bytes; equal ones stay in the order they were found.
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
  std::string keys;  // every link's sort key, one after another
  keys.reserve(2 * FDistinct.Bytes() + 16 * FDistinct.Count());
  std::vector<TKeyRef> refs;
  refs.reserve(FDistinct.Count());
  for (std::size_t i = 0; i < FDistinct.Count(); ++i) {
    const std::size_t begin = keys.size();
    AppendSortKey(keys, FDistinct.Url(i));
    refs.push_back({begin, keys.size(), i});
  }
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
