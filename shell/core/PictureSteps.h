// Stepping through the pictures of the shown project in the order the index
// page lists them, and the line that names the picture shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictaro {

enum class TPictureStep { psPrevious, psNext, psFirst, psLast };

// The picture a step leads to among count pictures, from the one at current
// (none when the picture shown is none of them: the next is then the first,
// the previous the last). A step past either end stays where it is. None when
// there are no pictures.
std::optional<std::size_t> PictureAfterStep(std::size_t count, std::optional<std::size_t> current,
                                            TPictureStep step);

// A picture's size for a person: "512 bytes", "412 KB", "4.2 MB".
std::string FileSizeText(std::uint64_t bytes);

// "12 of 48 — name.jpg, 1920 x 1080, 412 KB" for the picture at position
// (1-based) of count; the dimensions are left out when unknown (0).
std::string DescribePicture(std::size_t position, std::size_t count, const std::string& name,
                            int width, int height, std::uint64_t bytes);

}  // namespace pictaro
