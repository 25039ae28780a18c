// Reading a text file on Linux, under its size limit.

#include "platform/Platform.h"
#include "platform/linux/Helpers.h"

#include <cerrno>
#include <fcntl.h>

namespace kx::platform {

using namespace posix;

std::string readTextFile(const std::string& path) {
    struct stat st {};
    Descriptor fd(openRegularFile(AT_FDCWD, path.c_str(), st));
    if (fd.get() < 0)
        throw FileOpenError(path);
    if (static_cast<std::uint64_t>(st.st_size) > largestTextFile)
        throw FileTooLargeError(path, largestTextFile);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileOpenError(path);
        if (n == 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        if (bytes.size() > largestTextFile) // it grows as it is read
            throw FileTooLargeError(path, largestTextFile);
    }
}

} // namespace kx::platform
