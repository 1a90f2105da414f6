// Folders of the layer's own (registry hives, window-class locks).
#pragma once

#include <string>

namespace pictaro::platform {

// Creates the folder, readable by the user only, and any missing parents.
// True when it exists afterwards.
bool MakePrivateFolder(const std::string& path);

}  // namespace pictaro::platform
