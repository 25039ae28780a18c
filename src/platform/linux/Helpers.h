#pragma once

#include "common/Errors.h"

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// What the Linux files of the platform layer share: the descriptor holder, the
// launcher's errors from errno, the pieces of a path, and whole reads and
// writes.
namespace kx::platform::posix {

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string parentOf(const std::string& path);

// The folder with its closing separator.
std::string withSeparator(const std::string& folder);

// The error of a failed byte-wise operation on path, from errno; it names path.
InOutError ioError(int error, const std::string& path);

bool writeAll(int fd, const char* data, std::size_t size);

// Opens the file name in the folder of folderFd (or the path name with
// AT_FDCWD) for reading without waiting, a regular file only: a FIFO, a
// device or a folder is never read (EISDIR for a folder, EINVAL, what the
// system's own file copy says of the others); st receives its status. -1
// with errno set otherwise.
int openRegularFile(int folderFd, const char* name, struct stat& st);

} // namespace kx::platform::posix
