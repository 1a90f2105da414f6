// The URL model on any bytes: parsing never fails, a second parse of the same
// text gives the same parts, and escaping is undone exactly by unescaping.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "html/Url.h"

using pictaro::TUrl;

namespace {

std::string AllParts(const TUrl& url) {
  return url.Compose("SUWHPDFQ", false) + '\n' + url.Compose("SHPD", true) + '\n' +
         url.Compose("DF", true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  TUrl url;
  url.Parse(bytes);
  if (url.Text() != bytes) std::abort();
  const bool valid = url.IsValid();
  const std::string parts = AllParts(url);

  url.Parse("http://User:Pw@other:81/d/f?q");
  url.Parse(bytes);
  if (url.IsValid() != valid || AllParts(url) != parts) std::abort();

  const std::string unescaped = TUrl::Unescape(bytes);
  if (unescaped.size() > bytes.size()) std::abort();
  if (TUrl::Unescape(TUrl::Escape(bytes)) != bytes) std::abort();
  return 0;
}
