/*
 * Decides whether a game is installed by testing for its marker file.
 */
#include "catalogue/Presence.h"

#include "platform/Platform.h"

namespace kx {

bool isGamePresent(const Layout& layout, int n) noexcept {
    // Forming the path can throw too, for example when n is outside the table, and an exception
    // leaving a noexcept function ends the program.
    try {
        return platform::fileExists(layout.presenceMarker(n));
    } catch (...) {
        return false;
    }
}

} // namespace kx
