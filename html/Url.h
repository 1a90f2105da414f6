// The program's URL parser and composer. Splits one URL into scheme kind, user
// information, host, port, directory, file name and query, says whether it is
// usable for a download, and builds URL texts back from a chosen subset of its
// parts. Knows the schemes ftp, gopher and http (and https when asked to), and
// also takes a URL typed without a scheme whose host starts with "ftp", "gopher"
// or "ww". Does not resolve relative references (see AbsUrl.h). Strings are
// byte strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pictaro {

// The ordinals are part of what pictaro-probe prints; keep them.
// usHttps is only ever parsed by a TUrl that knows https.
enum class TUrlScheme : std::uint8_t {
  usNone = 0,
  usFtp = 1,
  usGopher = 2,
  usHttp = 3,
  usHttps = 4
};

class TUrl {
 public:
  // Whether "https://" is a known scheme (port 443; query and fragment as
  // http's). Off by default: an https address is then of no known scheme. Takes
  // effect at the next Parse.
  [[nodiscard]] bool KnowsHttps() const { return FKnowsHttps; }
  void SetKnowsHttps(bool knows) { FKnowsHttps = knows; }

  // Stores s as Text and fills every other field from it; never fails. A TUrl
  // reused for many URLs keeps its buffers, so parsing allocates only while
  // they grow.
  void Parse(std::string_view s);
  // Empty strings, usNone, Port -1, false flags; Text is kept.
  void Clear();
  // A known scheme, a host and a port.
  [[nodiscard]] bool IsValid() const;
  // The URL text made of the parts named by the letters in parts: "S" scheme
  // prefix, "U" user (with "W" its password), "H" host, "P" port, "D" directory,
  // "F" file name, "Q" query; always in that order. With escaped, the directory
  // and file name pass through Escape.
  [[nodiscard]] std::string Compose(std::string_view parts, bool escaped) const;

  // Percent-escapes every byte outside 33..126 and the unsafe and reserved
  // characters; "/", ":", "?", "~" and "+" stay.
  [[nodiscard]] static std::string Escape(std::string_view s);
  // Decodes each "%" escape once; a "%" without two hexadecimal digits after it
  // becomes a space and takes the (up to two) characters after it with it.
  [[nodiscard]] static std::string Unescape(std::string_view s);

  const std::string& Text() const { return FText; }
  TUrlScheme Scheme() const { return FScheme; }
  const std::string& User() const { return FUser; }
  const std::string& Password() const { return FPassword; }
  const std::string& Host() const { return FHost; }          // lower case, not unescaped
  std::int32_t Port() const { return FPort; }                // -1: none
  const std::string& Dir() const { return FDir; }            // up to its last separator, unescaped
  const std::string& FileName() const { return FFileName; }  // unescaped
  const std::string& Query() const { return FQuery; }        // kept escaped
  bool HasUser() const { return FHasUser; }
  bool HasPassword() const { return FHasPassword; }
  bool RootedDir() const { return FRootedDir; }

 private:
  [[nodiscard]] bool HoldsText(std::string_view text) const;

  std::string FText;
  TUrlScheme FScheme = TUrlScheme::usNone;
  std::string FUser;
  std::string FPassword;
  std::string FHost;
  std::int32_t FPort = 0;
  std::string FDir;
  std::string FFileName;
  std::string FQuery;
  bool FHasUser = false;
  bool FHasPassword = false;
  bool FRootedDir = false;
  bool FKnowsHttps = false;
};

}  // namespace pictaro
