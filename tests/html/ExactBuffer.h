// A copy of a text in a heap buffer of exactly its size, so the sanitizers
// catch any read past its end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>

namespace pictaro::test {

class ExactBuffer {
 public:
  explicit ExactBuffer(std::string_view text)
      : FData(std::make_unique<char[]>(text.size())), FSize(text.size()) {
    std::copy(text.begin(), text.end(), FData.get());
  }

  std::string_view View() const { return {FData.get(), FSize}; }

 private:
  std::unique_ptr<char[]> FData;
  std::size_t FSize;
};

}  // namespace pictaro::test
