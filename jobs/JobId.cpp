/*
 * Turns text into an identifier only after checking it, and counter values directly, since their
 * hexadecimal digits always pass that check.
 */
#include "jobs/JobId.h"

#include <algorithm>

#include "platform/Text.h"

namespace pictaro {

namespace {

constexpr std::size_t JobIdLength = 8;

}  // namespace

bool TJobId::IsValid(std::string_view text) {
  return text.size() == JobIdLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiLetterOrDigit(c); });
}

std::optional<TJobId> TJobId::Parse(std::string_view text) {
  if (!IsValid(text)) return std::nullopt;
  return TJobId(std::string(text));
}

TJobId TJobId::FromCounter(std::uint32_t value) {
  std::string digits(JobIdLength, '0');
  // Fills from the right, lowest four bits first: 0x2B gives 0000002B, and eight digits hold all
  // 32 bits.
  for (std::size_t i = JobIdLength; i-- > 0; value >>= 4) digits[i] = HexDigits[value & 0xF];
  return TJobId(std::move(digits));
}

}  // namespace pictaro
