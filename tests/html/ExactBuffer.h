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
      : data_(std::make_unique<char[]>(text.size())), size_(text.size()) {
    std::copy(text.begin(), text.end(), data_.get());
  }

  std::string_view View() const { return {data_.get(), size_}; }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_;
};

}  // namespace pictaro::test
