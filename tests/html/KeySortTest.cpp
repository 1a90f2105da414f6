#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "html/KeySort.h"

namespace pictaro {
namespace {

// Keys from a few bytes (zero and 0xFF among them), many sharing long
// beginnings, some equal, some prefixes of others: the order must be that of
// the bytes compared unsigned, equal keys by item.
TEST(KeySortTest, OrdersAsUnsignedBytesThenItem) {
  std::mt19937 random(7);
  const std::string alphabet("\0a\xff", 3);
  const std::string common = "http://h/common/prefix/";
  for (int round = 0; round < 50; ++round) {
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i) {
      std::string key = (random() % 2) ? common : "";
      const std::size_t length = random() % 20;
      for (std::size_t j = 0; j < length; ++j) key += alphabet[random() % alphabet.size()];
      texts.push_back(key);
    }
    std::string keys;
    std::vector<TKeyRef> refs;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      refs.push_back({keys.size(), keys.size() + texts[i].size(), i});
      keys += texts[i];
    }
    SortByKeys(keys, refs);

    std::vector<std::size_t> expected(texts.size());
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    std::sort(expected.begin(), expected.end(), [&texts](std::size_t a, std::size_t b) {
      return std::tie(texts[a], a) < std::tie(texts[b], b);
    });
    std::vector<std::size_t> items;
    for (const TKeyRef& ref : refs) items.push_back(ref.Item);
    ASSERT_EQ(items, expected) << "round " << round;
    for (std::size_t i = 0; i < refs.size(); ++i) {
      const bool same = i > 0 && texts[refs[i].Item] == texts[refs[i - 1].Item];
      ASSERT_EQ(refs[i].SameAsPrevious, same) << "round " << round << " at " << i;
    }
  }
}

}  // namespace
}  // namespace pictaro
