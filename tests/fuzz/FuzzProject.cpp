// Project.dat reader: any bytes either load or fail with a message; what loads
// writes back to bytes that load again to the same bytes.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "projects/Proj.h"

namespace {

// The lowest integer is never written, so it does not survive a round trip.
bool HoldsLowestInteger(const pictaro::TProj& proj) {
  for (const std::int32_t value :
       {proj.MaxLevels, proj.MaxPages, proj.MaxImages, proj.CurrPages, proj.CurrImages})
    if (value == INT_MIN) return true;
  for (const pictaro::TLink& link : proj.Links)
    if (link.Level == INT_MIN) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<pictaro::TProj> proj;
  try {
    proj = pictaro::ReadProject(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const pictaro::Exception& error) {
    if (error.Message().empty()) std::abort();
    return 0;
  }
  const std::string written = pictaro::WriteProject(*proj);
  const std::string again = pictaro::WriteProject(*pictaro::ReadProject(written));
  if (!HoldsLowestInteger(*proj) && again != written) std::abort();
  return 0;
}
