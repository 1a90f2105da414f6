// Starting outside programs. Nothing started here is waited for.
#pragma once

#include <string>

namespace pictaro::platform {

// Runs an executable detached (new session), with no arguments. False when it
// could not be started.
bool StartProgram(const std::string& executable);

}  // namespace pictaro::platform
