// The text of an initialisation file as lines, with the lookups and the in-place
// update the profile-string routines need. Lines that are neither a section
// header nor "key=value" are kept as they are, so a rewrite never drops them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictaro::platform {

class ProfileText {
 public:
  // Splits at LF; a CR before the LF belongs to the line ending.
  static ProfileText Parse(std::string_view bytes);

  // The value (blanks around it removed), or nothing when the section or key
  // is missing. The first matching section and key win.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

  // Changes the value in place, or appends the key to the end of its section,
  // or the section to the end of the text.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // Every line followed by CR LF.
  std::string Format() const;

 private:
  enum class Kind { Section, Entry, Other };
  struct Line {
    std::string Text;
    Kind LineKind = Kind::Other;
  };

  // Index of the header of the first section of that name, or nothing.
  std::optional<size_t> FindSection(std::string_view section) const;
  // One past the last line of the section whose header is at index header.
  size_t SectionEnd(size_t header) const;

  std::vector<Line> FLines;
};

}  // namespace pictaro::platform
