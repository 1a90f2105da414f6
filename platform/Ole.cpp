/*
 * Hands out a format list in pieces: the enumerator owns its copy, and its position only moves
 * forward.
 */
#include "platform/Ole.h"

#include <algorithm>
#include <utility>

namespace pictaro::platform {

namespace {

class FormatEnumerator : public IEnumFormatEtc {
 public:
  explicit FormatEnumerator(std::vector<FormatEtc> formats) : FFormats(std::move(formats)) {}

  HResult Next(std::span<FormatEtc> formats, std::uint32_t* fetched) override {
    // FPos never passes the list's size, so the subtraction cannot wrap. Three formats read two at
    // a time give 2 with SOk, 1 with SFalse, then 0 with SFalse.
    const std::size_t count = std::min(formats.size(), FFormats.size() - FPos);
    std::copy_n(FFormats.begin() + static_cast<std::ptrdiff_t>(FPos), count, formats.begin());
    FPos += count;
    if (fetched != nullptr) *fetched = static_cast<std::uint32_t>(count);
    return count == formats.size() ? SOk : SFalse;
  }

 private:
  std::vector<FormatEtc> FFormats;
  std::size_t FPos = 0;
};

}  // namespace

void ReleaseStgMedium(StgMedium& medium) {
  medium.Tymed = TymedNull;
  // Swapping drops the buffer itself; clear() could keep its capacity.
  std::string().swap(medium.HGlobal);
}

std::unique_ptr<IEnumFormatEtc> MakeFormatEnumerator(std::vector<FormatEtc> formats) {
  return std::make_unique<FormatEnumerator>(std::move(formats));
}

}  // namespace pictaro::platform
