// What the drop tests share: the components' application and a data object
// with fixed formats.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ClipFormats.h"
#include "platform/Ole.h"
#include "tests/components/ComponentsApp.h"

namespace pictaro::test {

// A data object with fixed formats, some of which may fail to deliver; it
// counts what it is asked for.
class FakeDataObject : public platform::IDataObject {
 public:
  struct Entry {
    platform::ClipFormat Format;
    std::string Bytes;
    bool Fails = false;
  };

  explicit FakeDataObject(std::vector<Entry> entries) : FEntries(std::move(entries)) {}

  platform::HResult GetData(const platform::FormatEtc& format,
                            platform::StgMedium& medium) override {
    ++GetDataCalls;
    for (const Entry& entry : FEntries) {
      if (entry.Format != format.CfFormat) continue;
      if (entry.Fails) return platform::EFail;
      medium.Tymed = platform::TymedHGlobal;
      medium.HGlobal = entry.Bytes;
      return platform::SOk;
    }
    return platform::DvEFormatEtc;
  }

  platform::HResult EnumFormatEtc(std::uint32_t,
                                  std::unique_ptr<platform::IEnumFormatEtc>& enumerator) override {
    std::vector<platform::FormatEtc> formats;
    for (const Entry& entry : FEntries) formats.push_back({entry.Format});
    enumerator = platform::MakeFormatEnumerator(std::move(formats));
    return platform::SOk;
  }

  int GetDataCalls = 0;

 private:
  std::vector<Entry> FEntries;
};

inline platform::ClipFormat Registered(std::string_view name) {
  return static_cast<platform::ClipFormat>(platform::RegisterClipboardFormatA(name));
}

}  // namespace pictaro::test
