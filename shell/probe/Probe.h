// The commands of pictaro-probe. Each takes the arguments after its name,
// prints its result on standard output and returns the exit status.
#pragma once

#include <charconv>
#include <optional>
#include <span>
#include <string_view>

namespace pictaro::probe {

using Args = std::span<const std::string_view>;

// A whole decimal number, none for anything else.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int ProbeProject(Args args);
int ProbeUrl(Args args);
int ProbeResolve(Args args);
int ProbeLinks(Args args);
int ProbeCrawl(Args args);

}  // namespace pictaro::probe
