// SIGTERM and SIGINT ask the program to close as its Exit command does; a second
// one ends it at once. The first signal reaches the main thread through a pipe
// watched by the event loop, so the close runs as any other event.
#pragma once

#include <functional>

namespace pictaro::gui {

// Installs the handlers; onClose runs on the main thread for the first signal.
void CloseOnSignals(std::function<void()> onClose);

}  // namespace pictaro::gui
