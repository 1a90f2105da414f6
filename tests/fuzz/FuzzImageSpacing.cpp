// Marking the picture space of a page on any bytes: the marked text must be
// the page with nothing but whole marks inserted, and taking a mark off any
// text must give a space within the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/gui/ImageSpacing.h"

namespace {

// The length of the mark at the start of text ("pictaro-space:H,V:"); 0 when none.
std::size_t MarkLength(std::string_view text) {
  std::string source(text);
  const std::size_t before = source.size();
  const pictaro::gui::TImageSpacing spacing = pictaro::gui::TakeImageSpacing(source);
  if (spacing.Horizontal < 0 || spacing.Horizontal > pictaro::gui::MaxImageSpacing ||
      spacing.Vertical < 0 || spacing.Vertical > pictaro::gui::MaxImageSpacing)
    std::abort();
  return before - source.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string marked = pictaro::gui::MarkImageSpacing(page);
  (void)MarkLength(page);
  // A page that holds no mark of its own comes back when the marks are taken off.
  if (page.find("pictaro-space:") != std::string_view::npos) return 0;
  std::string unmarked;
  for (std::size_t at = 0; at < marked.size();) {
    if (marked.compare(at, 14, "pictaro-space:") == 0) {
      const std::size_t mark = MarkLength(std::string_view(marked).substr(at));
      if (mark == 0) std::abort();
      at += mark;
    } else {
      unmarked += marked[at++];
    }
  }
  if (unmarked != page) std::abort();
  return 0;
}
