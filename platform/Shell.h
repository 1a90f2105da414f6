// Starting outside programs. Nothing started here is waited for; an opener
// may be looked at afterwards.
#pragma once

#include <optional>
#include <string>

namespace pictaro::platform {

// Runs an executable detached (new session), with no arguments. False when it
// could not be started.
bool StartProgram(const std::string& executable);

// Opens a document, a folder or an address (mailto: too) with the user's
// preferred program (xdg-open), detached. False when xdg-open could not be
// started; what it does with the target is not examined.
bool ShellOpen(const std::string& target);

// The same, for a caller that wants to know how it went: the opener's process,
// which the caller must collect with OpenerEnded; -1 when it could not be
// started.
int ShellOpenWatched(const std::string& target);
// Whether the opener has ended, without waiting: none while it runs, else
// whether it opened the target (exit status 0). Collects the process.
std::optional<bool> OpenerEnded(int process);

}  // namespace pictaro::platform
