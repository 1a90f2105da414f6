/*
 * Works out where a step through the pictures leads, and words the status text about one picture.
 * Nothing is kept between calls; step positions count from 0, while the text's position is printed
 * as given.
 */
#include "shell/core/PictureSteps.h"

namespace pictaro {

std::optional<std::size_t> PictureAfterStep(std::size_t count, std::optional<std::size_t> current,
                                            TPictureStep step) {
  if (count == 0) return std::nullopt;
  const std::size_t last = count - 1;
  // The list may have shrunk since the position was found: with 3 pictures, a current of 5 counts
  // as none, so next gives 0 and previous gives 2.
  if (current && *current > last) current.reset();
  switch (step) {
    case TPictureStep::psFirst:
      return 0;
    case TPictureStep::psLast:
      return last;
    case TPictureStep::psNext:
      if (!current) return 0;
      return *current < last ? *current + 1 : last;
    case TPictureStep::psPrevious:
      if (!current) return last;
      return *current > 0 ? *current - 1 : 0;
  }
  return current;
}

std::string FileSizeText(std::uint64_t bytes) {
  constexpr std::uint64_t KB = 1024;
  if (bytes < KB) return std::to_string(bytes) + " bytes";
  // Rounded to the nearest, halves up: 1536 bytes read as 2 KB, 1535 as 1 KB.
  if (bytes < KB * KB) return std::to_string((bytes + KB / 2) / KB) + " KB";
  // Tenths of a megabyte, halves rounded up, in whole numbers.
  const std::uint64_t tenths = (bytes * 10 + KB * KB / 2) / (KB * KB);
  // 2500000 bytes make 24 tenths, shown as 2.4 MB.
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
}

std::string DescribePicture(std::size_t position, std::size_t count, const std::string& name,
                            int width, int height, std::uint64_t bytes) {
  std::string text = std::to_string(position) + " of " + std::to_string(count) + " \u2014 " + name;
  // Dimensions that could not be read arrive as 0 and are left out.
  if (width > 0 && height > 0) {
    text += ", " + std::to_string(width) + " x " + std::to_string(height);
  }
  return text + ", " + FileSizeText(bytes);
}

}  // namespace pictaro
