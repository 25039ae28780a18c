// One play at a time per program folder, on Linux: nothing to wait for. The
// runner runs the text its own play wrote (see openStartScript), so a start
// script written over it by another play changes nothing of this start.

#include "platform/Platform.h"

namespace kx::platform {

bool runWithPlayLock(const std::string& /*folder*/, std::chrono::milliseconds /*bound*/,
                     const std::function<void()>& play) {
    play();
    return true;
}

} // namespace kx::platform
