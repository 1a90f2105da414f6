/*
 * Builds the document first, noting where the fragment starts and ends within it, then puts the
 * header in front and shifts each offset by the header's size. Header therefore runs twice: once
 * with zeros, just to be measured, and once with the real offsets. Both runs must get the same
 * cleaned source text, or the offsets would be off.
 */
#include "platform/HtmlClip.h"

#include <cstdio>

namespace pictaro::platform {

namespace {

constexpr std::string_view StartMark = "<!--StartFragment-->";
constexpr std::string_view EndMark = "<!--EndFragment-->";
constexpr std::string_view DocumentStart = "<html><body>\r\n";
constexpr std::string_view DocumentEnd = "\r\n</body></html>";

// Leading zeros pad the number to ten digits, so 0 and 139 take the same room; the measured header
// size relies on this.
std::string Offset(std::size_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010zu", value);
  return digits;
}

std::string Header(std::size_t startHtml, std::size_t endHtml, std::size_t startFragment,
                   std::size_t endFragment, std::string_view sourceUrl) {
  std::string header = "Version:0.9\r\nStartHTML:" + Offset(startHtml) +
                       "\r\nEndHTML:" + Offset(endHtml) +
                       "\r\nStartFragment:" + Offset(startFragment) +
                       "\r\nEndFragment:" + Offset(endFragment) + "\r\n";
  if (!sourceUrl.empty()) header += "SourceURL:" + std::string(sourceUrl) + "\r\n";
  return header;
}

std::string HeaderSafe(std::string_view text) {
  std::string safe;
  for (char c : text) {
    if (c != '\r' && c != '\n' && c != '<' && c != '\0') safe += c;
  }
  return safe;
}

}  // namespace

std::string MakeHtmlFormat(std::string_view html, std::string_view sourceUrl) {
  const std::string source = HeaderSafe(sourceUrl);
  // The header's length does not depend on the offsets it holds.
  const std::size_t headerSize = Header(0, 0, 0, 0, source).size();

  std::string document;
  std::size_t fragmentStart = 0;
  std::size_t fragmentEnd = 0;
  const std::size_t startMark = html.find(StartMark);
  // The search begins at the start mark, so an end mark before it does not count. Without a
  // complete pair html gets wrapped.
  const std::size_t endMark =
      startMark == std::string_view::npos ? startMark : html.find(EndMark, startMark);
  if (endMark != std::string_view::npos) {
    document = html;
    fragmentStart = startMark + StartMark.size();
    fragmentEnd = endMark;
  } else {
    document.reserve(html.size() + 64);
    document.append(DocumentStart).append(StartMark);
    fragmentStart = document.size();
    document.append(html);
    fragmentEnd = document.size();
    document.append(EndMark).append(DocumentEnd);
  }
  // For html "hi" and no source the header takes 105 bytes and the fragment starts 34 bytes into
  // the document, so StartFragment is 139 and EndFragment 141.
  return Header(headerSize, headerSize + document.size(), headerSize + fragmentStart,
                headerSize + fragmentEnd, source) +
         document;
}

}  // namespace pictaro::platform
