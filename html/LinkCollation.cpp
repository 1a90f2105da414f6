#include "html/LinkCollation.h"

#include <unicode/coll.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "html/ByteWords.h"
#include "platform/Exception.h"

namespace pictaro {

namespace {

using AsciiWeights = std::array<std::uint8_t, 128>;

std::unique_ptr<icu::Collator> CreateCollator(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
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

// The collation's key of a text of UTF-16 code units.
std::string SortKey(const icu::Collator& collator, std::u16string_view text) {
  std::string key(16 + 4 * text.size(), '\0');
  for (;;) {
    const auto size = static_cast<std::size_t>(collator.getSortKey(
        text.data(), static_cast<std::int32_t>(text.size()),
        reinterpret_cast<std::uint8_t*>(key.data()), static_cast<std::int32_t>(key.size())));
    if (size <= key.size()) {
      key.resize(size);
      return key;
    }
    key.resize(size);
  }
}

// Whether the locale makes one letter of some ASCII characters together (the
// "ch" of some languages) or of an ASCII character in some context. The root
// collation has no such rule; a locale's own rules are its tailored set.
bool JoinsAsciiCharacters(const icu::Collator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::UnicodeSet> tailored(collator.getTailoredSet(status));
  if (U_FAILURE(status) || !tailored) return true;
  icu::UnicodeSetIterator it(*tailored);
  while (it.next()) {
    if (!it.isString()) continue;
    const icu::UnicodeString& text = it.getString();
    bool ascii = true;
    for (std::int32_t i = 0; i < text.length() && ascii; ++i) ascii = text[i] < 0x80;
    if (ascii) return true;
  }
  return false;
}

// Each ASCII character's place in the collation's order, after case folding:
// 0 for the characters it ignores, from 1 up for the others, the same for
// characters it does not tell apart. None when ASCII text is not ordered
// character by character: when the locale joins ASCII characters, when a
// character weighs more than one primary weight with the secondary weight all
// share (an expansion, or an accent-like difference), or when the collation
// reads digits as numbers or tells letter case apart.
//
// A sort key is the primary weights, 01, the secondary weights, 00. With one
// primary weight per character and one secondary weight for all, ASCII texts
// compare as their primary weights in turn, shorter first when one is the
// beginning of the other; their secondary weights then never differ.
std::optional<AsciiWeights> AsciiWeightsOf(const icu::Collator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  if (collator.getAttribute(UCOL_NUMERIC_COLLATION, status) != UCOL_OFF ||
      collator.getAttribute(UCOL_CASE_LEVEL, status) != UCOL_OFF || U_FAILURE(status) ||
      JoinsAsciiCharacters(collator)) {
    return std::nullopt;
  }
  const std::string ignored = SortKey(collator, u"");
  std::string sharedSecondary;
  std::vector<std::pair<std::string, std::uint8_t>> primaries;  // primary weights, code
  for (char16_t code = 0; code < 128; ++code) {
    const char16_t folded = code >= u'A' && code <= u'Z' ? code + 32 : code;
    const std::string key = SortKey(collator, std::u16string_view(&folded, 1));
    if (key == ignored) continue;
    const std::size_t separator = key.find('\x01');
    if (separator == 0 || separator == std::string::npos) return std::nullopt;
    const std::string secondary = key.substr(separator);
    if (sharedSecondary.empty()) sharedSecondary = secondary;
    if (secondary != sharedSecondary) return std::nullopt;
    primaries.emplace_back(key.substr(0, separator), static_cast<std::uint8_t>(code));
  }
  std::sort(primaries.begin(), primaries.end());
  AsciiWeights weights{};
  std::uint8_t place = 0;
  for (std::size_t i = 0; i < primaries.size(); ++i) {
    if (i == 0 || primaries[i].first != primaries[i - 1].first) ++place;
    weights[primaries[i].second] = place;
  }
  return weights;
}

// The ASCII weights of a locale, worked out once per process: the tailored
// set of some locales takes tens of milliseconds to build. The entries are
// never removed, so the pointers stay valid.
const AsciiWeights* CachedAsciiWeights(const std::string& locale, const icu::Collator& collator) {
  static std::mutex mutex;
  static std::map<std::string, std::optional<AsciiWeights>> cache;
  const std::lock_guard lock(mutex);
  auto [entry, added] = cache.try_emplace(locale);
  if (added) entry->second = AsciiWeightsOf(collator);
  return entry->second ? &*entry->second : nullptr;
}

// Whether the eight bytes of word are all printable ASCII (" " to "~").
bool ArePrintableAscii(std::uint64_t word) {
  return ((word & ByteHighs) | BytesBelow(word, ' ') | BytesEqualTo(word, '\x7F')) == 0;
}

// The weights of the eight bytes of word in their places, one lookup each.
template <std::size_t... Places>
std::uint64_t KeyWord(const AsciiWeights& weights, std::uint64_t word,
                      std::index_sequence<Places...> /*places*/) {
  return ((std::uint64_t{weights[(word >> (8 * Places)) & 0x7F]} << (8 * Places)) | ...);
}

// The part of a locale name before its code set or modifier ("de_DE.UTF-8@euro").
std::string_view LanguageAndTerritory(std::string_view name) {
  return name.substr(0, name.find_first_of(".@"));
}

}  // namespace

TLinkCollation::TLinkCollation() {
  const std::string locale = CollationLocale();
  FCollator = CreateCollator(locale);
  FAsciiWeights = CachedAsciiWeights(locale, *FCollator);
  FPrintablesWeigh =
      FAsciiWeights != nullptr && std::all_of(&(*FAsciiWeights)[' '], &(*FAsciiWeights)['~'] + 1,
                                              [](std::uint8_t weight) { return weight != 0; });
}

// Links are nearly all printable ASCII, which has a weight for every byte:
// eight such bytes are recognised at once and written without a test each.
char* TLinkCollation::WriteAsciiKey(char* out, std::string_view link) const {
  const AsciiWeights& weights = *FAsciiWeights;
  const char* at = link.data();
  const char* const end = at + link.size();
  if (FPrintablesWeigh) {
    // The key of eight bytes is put together in a word and stored at once.
    for (; end - at >= 8; at += 8, out += 8) {
      const std::uint64_t word = WordAt(at);
      if (!ArePrintableAscii(word)) break;
      const std::uint64_t key = KeyWord(weights, word, std::make_index_sequence<8>());
      std::memcpy(out, &key, sizeof key);
    }
  }
  unsigned seen = 0;  // every byte or-ed together: one test for all of them
  for (; at < end; ++at) {
    const auto code = static_cast<unsigned char>(*at);
    seen |= code;
    // The characters the collation ignores (weight 0) have no place in the key.
    const std::uint8_t weight = weights[code & 0x7F];
    *out = static_cast<char>(weight);
    out += weight != 0;
  }
  return seen < 0x80 ? out : nullptr;
}

TLinkCollation::~TLinkCollation() = default;

// The key of the case-folded link. Folding first makes links that differ only
// in letter case one link in every locale (even where "I" and "i" are not a
// case pair).
void TLinkCollation::AppendKey(std::string& keys, std::string_view link) {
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

}  // namespace pictaro
