// The environment of started programs on POSIX: the C library's environment,
// which every program started with it (execve of the runner) inherits.

#include "platform/Platform.h"

#include <cstdlib>

namespace kx::platform {

bool setEnvironmentDefault(const std::string& name, const std::string& value) noexcept {
    // setenv without overwriting keeps a variable that is there, empty or not.
    return ::setenv(name.c_str(), value.c_str(), 0) == 0;
}

} // namespace kx::platform
