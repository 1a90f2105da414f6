// A length field in Project.dat never makes the reader allocate more than the
// file holds. This test binary counts the largest allocation through a
// replacement of the global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Exception.h"
#include "projects/Proj.h"
#include "tests/projects/StreamBytes.h"

namespace {

std::atomic<std::size_t> largestAllocation{0};

}  // namespace

void* operator new(std::size_t size) {
  std::size_t largest = largestAllocation.load();
  while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC sees the malloc behind operator new and takes free here for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace pictaro {
namespace {

using test::Bytes;
using test::Head;
using test::Item;
using test::Links;
using test::LongText;
using test::Prop;
using test::Tail;

// The largest single allocation made while reading the bytes.
std::size_t LargestAllocationReading(const std::string& bytes) {
  largestAllocation = 0;
  try {
    ReadProject(bytes);
  } catch (const Exception&) {
  }
  return largestAllocation;
}

TEST(ProjRead, LengthFieldsDoNotDriveAllocations) {
  for (const std::uint32_t length : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1u << 20}) {
    const std::string bytes =
        Head() + Links({Item(Prop("Url", LongText(length, "http://host/")))}) + Tail();
    EXPECT_LT(LargestAllocationReading(bytes), 1024u) << length;
  }
  const std::string longUrl(100000, 'u');
  const std::string valid = Head() + Links({Item(Prop("Url", LongText(100000, longUrl)))}) + Tail();
  const std::size_t largest = LargestAllocationReading(valid);
  EXPECT_GE(largest, longUrl.size());  // the URL's own buffer is counted
  EXPECT_LE(largest, valid.size());
}

}  // namespace
}  // namespace pictaro
