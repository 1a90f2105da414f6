/*
 * Checks that clipboard format numbers and names convert into each other both ways. Standard names
 * have fixed numbers, other names get a number on first use and keep it, and 0 and the empty name
 * stand for no format.
 */
#include <gtest/gtest.h>

#include <string>

#include "components/CBFmts.h"

namespace pictaro {
namespace {

TEST(CBFmtsTest, StandardFormatsBothWays) {
  const char* const names[] = {"TEXT",        "BITMAP",      "METAFILEPICT", "SYLK",
                               "DIF",         "TIFF",        "OEMTEXT",      "DIB",
                               "PALETTE",     "PENDATA",     "RIFF",         "WAVE",
                               "UNICODETEXT", "ENHMETAFILE", "HDROP",        "LOCALE"};
  // The table is in number order, so format n is at n - 1: HDROP, at index 14, is 15.
  for (int format = 1; format <= 16; ++format) {
    EXPECT_EQ(ClipboardFormatName(format), names[format - 1]);
    EXPECT_EQ(ClipboardFormatFromName(names[format - 1]), format);
  }
}

TEST(CBFmtsTest, OtherNamesAreRegistered) {
  const int url = ClipboardFormatFromName("UniformResourceLocator");
  // Only the lower bound is checked, so names registered earlier do not matter.
  EXPECT_GE(url, 0xC000);
  EXPECT_EQ(ClipboardFormatFromName("UniformResourceLocator"), url);
  EXPECT_EQ(ClipboardFormatName(url), "UniformResourceLocator");
  // The standard names match in their exact letter case only.
  const int hdrop = ClipboardFormatFromName("Hdrop");
  EXPECT_GE(hdrop, 0xC000);
  EXPECT_EQ(ClipboardFormatName(hdrop), "Hdrop");
  // A name made of standard names is a name of its own.
  EXPECT_GE(ClipboardFormatFromName("TEXT:BITMAP"), 0xC000);
  EXPECT_GE(ClipboardFormatFromName(":HDROP"), 0xC000);
}

TEST(CBFmtsTest, LongNamesKeepTheirFormat) {
  const std::string name(200, 'N');
  const int format = ClipboardFormatFromName(name);
  EXPECT_EQ(ClipboardFormatName(format), name);
  // A name cut short on the way back would register as another format.
  EXPECT_EQ(ClipboardFormatFromName(ClipboardFormatName(format)), format);
}

TEST(CBFmtsTest, NumbersAndNamesWithoutAFormat) {
  EXPECT_EQ(ClipboardFormatName(0), "");
  EXPECT_EQ(ClipboardFormatName(-1), "");
  EXPECT_EQ(ClipboardFormatName(17), "");
  // Lies above 0xC000, yet has no name because none was registered for it.
  EXPECT_EQ(ClipboardFormatName(0xFFFF), "");
  EXPECT_EQ(ClipboardFormatFromName(""), 0);
}

}  // namespace
}  // namespace pictaro
