/*
 * Sets SDL's video driver variable as a default on Windows; for POSIX it reports success and
 * changes nothing.
 */
#include "launch/DosboxEnvironment.h"

#include "platform/Platform.h"

#include <string>

namespace kx {

bool prepareDosboxEnvironment(PathStyle style) {
    if (style != PathStyle::Windows)
        return true;
    return platform::setEnvironmentDefault(std::string(videoDriverVariable),
                                           std::string(windowsVideoDriver));
}

} // namespace kx
