#include "html/Url.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "platform/Text.h"

namespace pictaro {
namespace {

constexpr size_t NotFound = std::string_view::npos;

// prefix is upper case; s matches it in any case.
bool StartsWithAnyCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

// The first position of a or b in s. (find_first_of looks each byte up in its
// set with a library call, which is slow on long texts.)
size_t FindFirstOf(std::string_view s, char a, char b) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == a || s[i] == b) return i;
  }
  return NotFound;
}

size_t FindLastOf(std::string_view s, char a, char b) {
  for (size_t i = s.size(); i-- > 0;) {
    if (s[i] == a || s[i] == b) return i;
  }
  return NotFound;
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

// Codes written as "%" and two hexadecimal digits: all outside 33..126, the
// unsafe characters " # % < > [ \ ] ^ ` { | } and the reserved & ; = @.
constexpr std::array<bool, 256> MakeEscapedTable() {
  std::array<bool, 256> escaped{};
  for (size_t code = 0; code < 256; ++code) escaped[code] = code < 33 || code > 126;
  for (const char c : std::string_view("\"#%<>[\\]^`{|}&;=@"))
    escaped[static_cast<unsigned char>(c)] = true;
  return escaped;
}
constexpr std::array<bool, 256> EscapedTable = MakeEscapedTable();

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

void AppendPart(std::string& out, const std::string& part, bool escaped) {
  if (escaped) {
    AppendEscaped(out, part);
  } else {
    out.append(part);
  }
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

void TUrl::Parse(std::string_view s) {
  // The working text is a view into Text, so s may even be a view into this object.
  FText.assign(s);
  Clear();
  std::string_view r = TrimBlanks(FText);

  // A scheme prefix, in any case, is taken off.
  for (const SchemeInfo& info : Schemes) {
    if (info.Scheme == TUrlScheme::usNone || (info.Scheme == TUrlScheme::usHttps && !FKnowsHttps) ||
        !StartsWithAnyCase(r, info.UrlPrefix)) {
      continue;
    }
    FScheme = info.Scheme;
    r.remove_prefix(info.UrlPrefix.size());
    break;
  }

  // User information ends with an "@" before the first "/" (so it is the first
  // of the two found); a ":" in it starts the password.
  const size_t at = FindFirstOf(r, '@', '/');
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
  }

  // Without a prefix, the start of the host names the scheme.
  if (FScheme == TUrlScheme::usNone) {
    for (const SchemeInfo& info : Schemes) {
      if (info.HostPrefix.empty() || !StartsWithAnyCase(r, info.HostPrefix)) continue;
      FScheme = info.Scheme;
      break;
    }
  }

  // The host part runs to the first "/", which belongs to neither part.
  std::string_view hostPart = r;
  const size_t slash = r.find('/');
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

  FHost.assign(hostPart);
  for (char& c : FHost) c = ToLowerAscii(c);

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

  // The directory runs to the last separator, "/" or backslash; the rest is the file.
  const size_t separator = FindLastOf(r, '/', '\\');
  if (separator != NotFound) {
    AssignUnescaped(FDir, r.substr(0, separator + 1));
    r.remove_prefix(separator + 1);
  }

  AssignUnescaped(FFileName, r);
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
  const size_t pathFactor = escaped ? 3 : 1;
  std::string out;
  out.reserve(InfoOf(FScheme).Written.size() + FUser.size() + FPassword.size() + 2 + FHost.size() +
              12 + pathFactor * (FDir.size() + FFileName.size()) + 1 + 3 + FQuery.size());

  if (has('S')) out.append(InfoOf(FScheme).Written);
  if (has('U') && FHasUser) {
    out.append(FUser);
    if (has('W') && FHasPassword) out.append(":").append(FPassword);
    out.push_back('@');
  }
  if (has('H')) out.append(FHost);
  if (has('P') && FPort != -1) {
    char digits[std::numeric_limits<std::int32_t>::digits10 + 2];
    char* end = std::to_chars(std::begin(digits), std::end(digits), FPort).ptr;
    out.push_back(':');
    out.append(std::begin(digits), end);
  }
  if (has('D')) {
    if (has('H') || FRootedDir) out.push_back('/');
    AppendPart(out, FDir, escaped);
  }
  if (has('F')) AppendPart(out, FFileName, escaped);
  if (has('Q') && !FQuery.empty()) {
    if (FScheme == TUrlScheme::usHttp || FScheme == TUrlScheme::usHttps) {
      out.append("?").append(FQuery);
    }
    if (FScheme == TUrlScheme::usGopher) out.append("%09").append(FQuery);
  }
  return out;
}

std::string TUrl::Escape(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 3);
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
