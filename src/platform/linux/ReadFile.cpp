// Reading a text file on Linux, under its size limit.

#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/linux/Helpers.h"

#include <cerrno>
#include <fcntl.h>

namespace kx::platform {

using namespace posix;

// Size and bytes come from the same descriptor, so another file moved over path meanwhile cannot
// mix one file's size with the other's content. Descriptor closes it even when a read throws.
std::string readTextFile(const std::string& path) {
    struct stat st {};
    Descriptor fd(openRegularFile(AT_FDCWD, path.c_str(), st));
    if (fd.get() < 0)
        throw FileOpenError(path);
    return native::readWhole(path, static_cast<std::uint64_t>(st.st_size),
                             [&](char* buffer, std::size_t count) {
                                 // Only a read interrupted by a signal is repeated; a short count,
                                 // or 0 at the end of the file, is returned as it is.
                                 for (;;) {
                                     const ssize_t n = ::read(fd.get(), buffer, count);
                                     if (n >= 0)
                                         return static_cast<std::size_t>(n);
                                     if (errno != EINTR)
                                         throw FileOpenError(path);
                                 }
                             });
}

} // namespace kx::platform
