// A job identifier as it names the download manager's files. The program hands
// out 8 upper-case hexadecimal digits; identifiers also come back from
// Project.dat, which anyone can edit, so only text of exactly 8 letters and
// digits becomes one, and no identifier can name a file outside the download
// manager's folders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictaro {

class TJobId {
 public:
  // Whether the text is 8 ASCII letters and digits. Identifiers compare
  // exactly, letter case included, wherever the program meets them: page file
  // names, the journal, Project.dat and the download manager's file names.
  static bool IsValid(std::string_view text);
  // None for any text that is not 8 letters and digits.
  [[nodiscard]] static std::optional<TJobId> Parse(std::string_view text);
  // The identifier a value of the job counter stands for: its 8 hexadecimal digits.
  [[nodiscard]] static TJobId FromCounter(std::uint32_t value);

  const std::string& Text() const { return FText; }

 private:
  explicit TJobId(std::string text) : FText(std::move(text)) {}

  std::string FText;
};

}  // namespace pictaro
