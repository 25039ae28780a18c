/*
 * Handles paths as plain text, turns errno values into the launcher's errors, and does descriptor
 * work whose outcome callers must check. ioError uses parentOf to tell a missing file from a
 * missing folder. openRegularFile leaves its reason in errno, ready for ioError.
 */
#include "platform/linux/Helpers.h"

#include "platform/Platform.h"

#include <cerrno>
#include <fcntl.h>

namespace kx::platform::posix {

// "a" gives ".", "/a" gives "/", and "/a/b/" gives "/a/b", since a closing slash is not skipped.
std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string withSeparator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
}

InOutError ioError(int error, const std::string& path) {
    IoFailure kind = IoFailure::Other;
    switch (error) {
    case ENOENT:
        // ENOENT does not say which part is missing. For "x/", parentOf gives "x" itself, so a
        // missing folder x becomes PathNotFound.
        kind = folderExists(parentOf(path)) ? IoFailure::FileNotFound : IoFailure::PathNotFound;
        break;
    case ENOTDIR:
        kind = IoFailure::PathNotFound;
        break;
    case EMFILE:
    case ENFILE:
        kind = IoFailure::TooManyOpenFiles;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        kind = IoFailure::AccessDenied;
        break;
    default:
        break;
    }
    return InOutError(error, ioFailureText(kind, error), path);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, or the loop might never end.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int openRegularFile(int folderFd, const char* name, struct stat& st) {
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    if (error != 0) {
        ::close(fd);
        // close may change errno, so the reason is restored after it.
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace kx::platform::posix
