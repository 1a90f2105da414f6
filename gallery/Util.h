// Helpers of the thumbnail gallery.
#pragma once

#include <string>

namespace pictaro {

// fileName itself when nothing of that name exists; otherwise the first free name
// base + "(n)" + extension for n = 1 .. 999, where base is fileName without its
// extension. A name taken by a folder or a link counts as taken. Throws
// "Cannot create a unique file name for " + fileName when all 999 are taken.
std::string UniqueFileName(const std::string& fileName);

}  // namespace pictaro
