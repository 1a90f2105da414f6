#include "html/Url.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>

#include "html/ByteWords.h"
#include "platform/Text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pictaro {
namespace {

constexpr size_t NotFound = std::string_view::npos;

// prefix is upper case; s matches it in any case.
bool StartsWithAnyCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (ToUpperAscii(s[i]) != prefix[i]) return false;
  }
  return true;
}

// Words of eight bytes are read where their first byte is the lowest.
constexpr bool WordsReadable = std::endian::native == std::endian::little;

// The first position of a or b in s, eight bytes at a time. (find_first_of
// looks each byte up in its set with a library call, which is slow on long
// texts.)
size_t FindFirstOf(std::string_view s, char a, char b) {
  size_t i = 0;
  if constexpr (WordsReadable) {
    for (; i + 8 <= s.size(); i += 8) {
      const std::uint64_t word = WordAt(s.data() + i);
      const std::uint64_t found = BytesEqualTo(word, a) | BytesEqualTo(word, b);
      if (found != 0) return i + static_cast<size_t>(std::countr_zero(found)) / 8;
    }
  }
  for (; i < s.size(); ++i) {
    if (s[i] == a || s[i] == b) return i;
  }
  return NotFound;
}

// out := s with A to Z in lower case, eight bytes at a time.
void AssignLowerAscii(std::string& out, std::string_view s) {
  out.resize(s.size());
  size_t i = 0;
  if constexpr (WordsReadable) {
    for (; i + 8 <= s.size(); i += 8) {
      const std::uint64_t word = WordAt(s.data() + i);
      const std::uint64_t lowered = word | (BytesBetween(word, 'A', 'Z') >> 2);
      std::memcpy(out.data() + i, &lowered, sizeof lowered);
    }
  }
  for (; i < s.size(); ++i) out[i] = ToLowerAscii(s[i]);
}

// The first eight bytes of s with a to z in upper case; 0 when s is shorter.
std::uint64_t UpperStart(std::string_view s) {
  if (!WordsReadable || s.size() < 8) return 0;
  const std::uint64_t word = WordAt(s.data());
  return word & ~(BytesBetween(word, 'a', 'z') >> 2);
}

// The last position of a or b in s: the last a, unless a b comes after it.
size_t FindLastOf(std::string_view s, char a, char b) {
  if (s.empty()) return NotFound;  // (an empty view may hold no pointer for memrchr)
  const auto* lastA = static_cast<const char*>(memrchr(s.data(), a, s.size()));
  const size_t after = lastA == nullptr ? 0 : static_cast<size_t>(lastA - s.data()) + 1;
  const auto* lastB = static_cast<const char*>(memrchr(s.data() + after, b, s.size() - after));
  if (lastB != nullptr) return static_cast<size_t>(lastB - s.data());
  return after == 0 ? NotFound : after - 1;
}

// The text read as a decimal integer (an optional sign and digits, within 32
// bits); -1 when it is not one, so an empty port is -1 too.
std::int32_t ReadPort(std::string_view text) {
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return -1;
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return -1;
  return value;
}

struct SchemeInfo {
  TUrlScheme Scheme;
  std::string_view UrlPrefix;   // recognised at the start of the URL, any case
  std::string_view HostPrefix;  // recognised at the start of the host when no prefix matched
  std::string_view Written;     // written by Compose
  std::int32_t DefaultPort;
};

// Indexed by the ordinal of TUrlScheme; recognition goes in this order. https
// has no host prefix: a URL typed without a scheme stays http.
constexpr std::array<SchemeInfo, 5> Schemes = {{
    {TUrlScheme::usNone, "", "", "", -1},
    {TUrlScheme::usFtp, "FTP://", "FTP", "ftp://", 21},
    {TUrlScheme::usGopher, "GOPHER://", "GOPHER", "gopher://", 70},
    {TUrlScheme::usHttp, "HTTP://", "WW", "http://", 80},
    {TUrlScheme::usHttps, "HTTPS://", "", "https://", 443},
}};

const SchemeInfo& InfoOf(TUrlScheme scheme) { return Schemes[static_cast<size_t>(scheme)]; }

// Up to eight characters as one word, the first in the lowest place.
constexpr std::uint64_t WordOf(std::string_view text) {
  std::uint64_t word = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  }
  return word;
}

// The URL prefixes of Schemes as words.
constexpr std::array<std::uint64_t, Schemes.size()> UrlPrefixWords = [] {
  std::array<std::uint64_t, Schemes.size()> words{};
  for (size_t i = 0; i < Schemes.size(); ++i) words[i] = WordOf(Schemes[i].UrlPrefix);
  return words;
}();

// Whether s starts with the URL prefix of scheme in any case: its first eight
// bytes, upper-cased at once (upperStart), against the prefix as a word when
// the prefix has at most eight characters and s at least eight.
bool StartsWithUrlPrefix(std::string_view s, std::uint64_t upperStart, TUrlScheme scheme) {
  const std::string_view prefix = InfoOf(scheme).UrlPrefix;
  if (!WordsReadable || prefix.size() > 8 || s.size() < 8) return StartsWithAnyCase(s, prefix);
  const std::uint64_t mask =
      prefix.size() == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * prefix.size())) - 1;
  return (upperStart & mask) == UrlPrefixWords[static_cast<size_t>(scheme)];
}

// Codes written as "%" and two hexadecimal digits (1, the others 0): all
// outside 33..126, the unsafe characters " # % < > [ \ ] ^ ` { | } and the
// reserved & ; = @.
constexpr std::array<std::uint8_t, 256> MakeEscapedTable() {
  std::array<std::uint8_t, 256> escaped{};
  for (size_t code = 0; code < 256; ++code) escaped[code] = code < 33 || code > 126;
  for (const char c : std::string_view("\"#%<>[\\]^`{|}&;=@"))
    escaped[static_cast<unsigned char>(c)] = 1;
  return escaped;
}
constexpr std::array<std::uint8_t, 256> EscapedTable = MakeEscapedTable();

#if defined(__SSE2__)
// 0xFF for each of sixteen bytes that is written as it is (one EscapedTable
// leaves alone), from ranges and single characters tested on all at once.
__m128i UnescapedBytes(__m128i bytes) {
  const auto in = [](__m128i x, char low, char high) {
    const __m128i fromLow = _mm_sub_epi8(x, _mm_set1_epi8(low));
    const __m128i beyond = _mm_subs_epu8(fromLow, _mm_set1_epi8(static_cast<char>(high - low)));
    return _mm_cmpeq_epi8(beyond, _mm_setzero_si128());
  };
  const auto is = [](__m128i x, char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(c)); };
  // Letters of both cases in one range; then from "'" to ":" (digits among them).
  __m128i kept = in(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
  kept = _mm_or_si128(kept, in(bytes, '\'', ':'));
  kept = _mm_or_si128(kept, _mm_or_si128(is(bytes, '!'), is(bytes, '$')));
  kept = _mm_or_si128(kept, _mm_or_si128(is(bytes, '?'), is(bytes, '_')));
  return _mm_or_si128(kept, is(bytes, '~'));
}

// How many bytes of s[0, 16 * blocks) are written as they are. Each byte
// place counts its own in one byte, so at most 255 blocks a sum.
size_t UnescapedInBlocks(const char* s, size_t blocks) {
  size_t count = 0;
  while (blocks > 0) {
    const size_t turn = std::min<size_t>(blocks, 255);
    __m128i counts = _mm_setzero_si128();
    for (size_t b = 0; b < turn; ++b, s += 16) {
      // Subtracting 0xFF adds one.
      counts = _mm_sub_epi8(counts,
                            UnescapedBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    blocks -= turn;
  }
  return count;
}
#endif

// The size of s once escaped: two more bytes per byte written as "%XX". A sum
// without branches, as most parts have nothing to escape: sixteen bytes a
// turn where the processor compares them at once, then four a turn.
size_t EscapedSize(std::string_view s) {
  const auto escapes = [s](size_t i) { return EscapedTable[static_cast<unsigned char>(s[i])]; };
  size_t count = 0;
  size_t i = 0;
#if defined(__SSE2__)
  i = s.size() / 16 * 16;
  count = i - UnescapedInBlocks(s.data(), s.size() / 16);
#endif
  for (; i + 4 <= s.size(); i += 4) {
    count += escapes(i) + escapes(i + 1) + escapes(i + 2) + escapes(i + 3);
  }
  for (; i < s.size(); ++i) count += escapes(i);
  return s.size() + 2 * count;
}

void AppendEscaped(std::string& out, std::string_view s) {
  size_t copyFrom = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto code = static_cast<unsigned char>(s[i]);
    if (!EscapedTable[code]) continue;
    out.append(s.substr(copyFrom, i - copyFrom));
    out.push_back('%');
    out.push_back(HexDigits[code >> 4]);
    out.push_back(HexDigits[code & 0xF]);
    copyFrom = i + 1;
  }
  out.append(s.substr(copyFrom));
}

// out := s unescaped. Each "%" takes the two characters after it (fewer at the
// end of s): all hexadecimal digits give the code they spell, anything else
// (and a "%" at the very end) gives a space. Decoded characters are not looked
// at again.
void AssignUnescaped(std::string& out, std::string_view s) {
  out.clear();
  size_t i = 0;
  while (true) {
    const size_t percent = s.find('%', i);
    out.append(s.substr(i, percent == NotFound ? NotFound : percent - i));
    if (percent == NotFound) return;
    i = percent + 1;
    const size_t digits = std::min<size_t>(2, s.size() - i);
    int code = digits == 0 ? -1 : 0;
    for (size_t k = 0; k < digits && code >= 0; ++k) {
      const int value = HexDigitValue(s[i + k]);
      code = value < 0 ? -1 : code * 16 + value;
    }
    out.push_back(code < 0 ? ' ' : static_cast<char>(code));
    i += digits;
  }
}

// Appends part, escaped when its size (from PartSize) says it has bytes to escape.
void AppendPart(std::string& out, std::string_view part, size_t size) {
  if (size == part.size()) {
    out.append(part);
  } else {
    AppendEscaped(out, part);
  }
}

size_t PartSize(std::string_view part, bool escaped) {
  return escaped ? EscapedSize(part) : part.size();
}

}  // namespace

void TUrl::Clear() {
  FScheme = TUrlScheme::usNone;
  FUser.clear();
  FPassword.clear();
  FHost.clear();
  FPort = -1;
  FDir.clear();
  FFileName.clear();
  FQuery.clear();
  FHasUser = false;
  FHasPassword = false;
  FRootedDir = false;
}

// Whether text lies in one of the strings a parse rewrites.
bool TUrl::HoldsText(std::string_view text) const {
  const std::less<const char*> before;
  for (const std::string* part : {&FText, &FUser, &FPassword, &FHost, &FDir, &FFileName, &FQuery}) {
    if (before(text.data(), part->data() + part->capacity()) &&
        before(part->data(), text.data() + text.size())) {
      return true;
    }
  }
  return false;
}

void TUrl::Parse(std::string_view s) {
  FText.assign(s);
  // The working text is s itself, not its copy in Text, which was just written
  // (reading those bytes back at once makes the processor wait), unless s is a
  // view into this object, whose strings the parse rewrites.
  const std::string_view source = HoldsText(s) ? std::string_view(FText) : s;
  Clear();
  std::string_view r = TrimBlanks(source);

  // A scheme prefix, in any case, is taken off.
  const std::uint64_t upperStart = UpperStart(r);
  for (const SchemeInfo& info : Schemes) {
    if (info.Scheme == TUrlScheme::usNone || (info.Scheme == TUrlScheme::usHttps && !FKnowsHttps) ||
        !StartsWithUrlPrefix(r, upperStart, info.Scheme)) {
      continue;
    }
    FScheme = info.Scheme;
    r.remove_prefix(info.UrlPrefix.size());
    break;
  }

  // User information ends with an "@" before the first "/" (so it is the first
  // of the two found); a ":" in it starts the password.
  size_t at = FindFirstOf(r, '@', '/');
  if (at != NotFound && r[at] == '@') {
    FHasUser = true;
    std::string_view user = r.substr(0, at);
    r.remove_prefix(at + 1);
    const size_t colon = user.find(':');
    if (colon != NotFound) {
      FHasPassword = true;
      AssignUnescaped(FPassword, user.substr(colon + 1));
      user = user.substr(0, colon);
    }
    AssignUnescaped(FUser, user);
    at = r.find('/');
  }

  // Without a prefix, the start of the host names the scheme.
  if (FScheme == TUrlScheme::usNone) {
    for (const SchemeInfo& info : Schemes) {
      if (info.HostPrefix.empty() || !StartsWithAnyCase(r, info.HostPrefix)) continue;
      FScheme = info.Scheme;
      break;
    }
  }

  // The host part runs to the first "/" (found above), which belongs to neither part.
  std::string_view hostPart = r;
  const size_t slash = at;
  if (slash != NotFound) {
    hostPart = r.substr(0, slash);
    r.remove_prefix(slash + 1);
  } else {
    r = {};
  }

  // A port given after ":" must be a number; without one, the scheme's default.
  const size_t colon = hostPart.find(':');
  if (colon != NotFound) {
    FPort = ReadPort(hostPart.substr(colon + 1));
    hostPart = hostPart.substr(0, colon);
  } else {
    FPort = InfoOf(FScheme).DefaultPort;
  }

  // Lower-cased as it is copied (reading the copy back would wait for its writing).
  AssignLowerAscii(FHost, hostPart);

  // Rooting, query and fragment depend on the scheme.
  switch (FScheme) {
    case TUrlScheme::usFtp:
      if (r.starts_with("%2F")) {
        FRootedDir = true;
        r.remove_prefix(3);
      }
      break;
    case TUrlScheme::usGopher:
      if (const size_t tab = r.find("%09"); tab != NotFound) {
        FQuery.assign(r.substr(tab + 3));
        r = r.substr(0, tab);
      }
      break;
    case TUrlScheme::usHttp:
    case TUrlScheme::usHttps:
      r = r.substr(0, r.find('#'));
      if (const size_t question = r.find('?'); question != NotFound) {
        FQuery.assign(r.substr(question + 1));
        r = r.substr(0, question);
      }
      FRootedDir = true;
      break;
    case TUrlScheme::usNone:
      break;
  }

  // The directory runs to the last separator, "/" or backslash; the rest is
  // the file. Both are unescaped; most paths have no "%" at all.
  const size_t separator = FindLastOf(r, '/', '\\');
  const std::string_view dir = r.substr(0, separator == NotFound ? 0 : separator + 1);
  const std::string_view file = r.substr(dir.size());
  if (r.find('%') == NotFound) {
    FDir.assign(dir);
    FFileName.assign(file);
  } else {
    AssignUnescaped(FDir, dir);
    AssignUnescaped(FFileName, file);
  }
}

bool TUrl::IsValid() const {
  return FScheme != TUrlScheme::usNone && !FHost.empty() && FPort != -1;
}

std::string TUrl::Compose(std::string_view parts, bool escaped) const {
  std::uint32_t named = 0;  // one bit per upper-case letter
  for (const char letter : parts) {
    if (letter >= 'A' && letter <= 'Z') named |= 1u << (letter - 'A');
  }
  const auto has = [named](char letter) { return (named >> (letter - 'A')) & 1u; };

  // Every part is sized first, so that the text is allocated once, at its
  // size (not at all when it fits the string's own buffer).
  const std::string_view prefix = has('S') ? InfoOf(FScheme).Written : std::string_view();
  const bool user = has('U') && FHasUser;
  const bool password = user && has('W') && FHasPassword;
  const std::string_view host = has('H') ? std::string_view(FHost) : std::string_view();
  char digits[std::numeric_limits<std::int32_t>::digits10 + 2];
  const std::string_view port(
      digits, has('P') && FPort != -1
                  ? static_cast<size_t>(
                        std::to_chars(std::begin(digits), std::end(digits), FPort).ptr - digits)
                  : 0);
  const bool rootSlash = has('D') && (has('H') || FRootedDir);
  const size_t dirSize = has('D') ? PartSize(FDir, escaped) : 0;
  const size_t fileSize = has('F') ? PartSize(FFileName, escaped) : 0;
  std::string_view querySeparator;
  if (has('Q') && !FQuery.empty()) {
    if (FScheme == TUrlScheme::usHttp || FScheme == TUrlScheme::usHttps) querySeparator = "?";
    if (FScheme == TUrlScheme::usGopher) querySeparator = "%09";
  }

  std::string out;
  out.reserve(prefix.size() + (user ? FUser.size() + 1 : 0) +
              (password ? 1 + FPassword.size() : 0) + host.size() +
              (port.empty() ? 0 : 1 + port.size()) + (rootSlash ? 1 : 0) + dirSize + fileSize +
              (querySeparator.empty() ? 0 : querySeparator.size() + FQuery.size()));
  out.append(prefix);
  if (user) {
    out.append(FUser);
    if (password) out.append(":").append(FPassword);
    out.append("@");
  }
  out.append(host);
  if (!port.empty()) out.append(":").append(port);
  if (rootSlash) out.append("/");
  if (has('D')) AppendPart(out, FDir, dirSize);
  if (has('F')) AppendPart(out, FFileName, fileSize);
  if (!querySeparator.empty()) out.append(querySeparator).append(FQuery);
  return out;
}

std::string TUrl::Escape(std::string_view s) {
  std::string out;
  out.reserve(EscapedSize(s));
  AppendEscaped(out, s);
  return out;
}

std::string TUrl::Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  AssignUnescaped(out, s);
  return out;
}

}  // namespace pictaro
