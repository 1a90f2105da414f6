/*
 * Maps clipboard format numbers to names and back. Both directions try the fixed table first and
 * turn to the platform's registry of formats only for what the table lacks, so a standard name
 * such as "TEXT" gives 1 and is not registered again.
 */
#include "components/CBFmts.h"

#include <array>

#include "platform/ClipFormats.h"

namespace pictaro {

namespace {

// Indexed by format number - 1.
constexpr std::array<std::string_view, 16> StandardFormats = {
    "TEXT",        "BITMAP",      "METAFILEPICT", "SYLK",    "DIF",  "TIFF",
    "OEMTEXT",     "DIB",         "PALETTE",      "PENDATA", "RIFF", "WAVE",
    "UNICODETEXT", "ENHMETAFILE", "HDROP",        "LOCALE"};

}  // namespace

std::string ClipboardFormatName(int format) {
  if (format >= 1 && format <= static_cast<int>(StandardFormats.size())) {
    return std::string(StandardFormats[static_cast<std::size_t>(format - 1)]);
  }
  // A negative number would turn into a huge unsigned one in the cast below.
  if (format < 0) return {};
  // Room for the longest name that can be registered.
  char name[platform::ClipFormatNameMax + 1];
  const int length =
      platform::GetClipboardFormatNameA(static_cast<unsigned>(format), name, sizeof name);
  // The returned length bounds the name, so 0 gives an empty string.
  return std::string(name, static_cast<std::size_t>(length));
}

int ClipboardFormatFromName(std::string_view name) {
  for (std::size_t i = 0; i < StandardFormats.size(); ++i) {
    if (StandardFormats[i] == name) return static_cast<int>(i + 1);
  }
  return static_cast<int>(platform::RegisterClipboardFormatA(name));
}

}  // namespace pictaro
