// Opening a document, a folder or an address with the desktop's program for it
// (xdg-open), telling the user when that cannot be done: at once when no opener
// can be started (the error reaches the caller, and so the error box), later in
// the standard error box when the opener ends without having opened it.
#pragma once

#include <string>

namespace pictaro::gui {

void OpenForUser(const std::string& target);

}  // namespace pictaro::gui
