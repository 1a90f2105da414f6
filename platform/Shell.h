// Starting outside programs. Nothing started here is waited for.
#pragma once

#include <string>

namespace pictaro::platform {

// Runs an executable detached (new session), with no arguments. False when it
// could not be started.
bool StartProgram(const std::string& executable);

// Opens a document, a folder or an address (mailto: too) with the user's
// preferred program (xdg-open), detached. False when xdg-open could not be
// started; what it does with the target is not examined.
bool ShellOpen(const std::string& target);

}  // namespace pictaro::platform
