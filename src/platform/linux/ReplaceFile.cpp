// Replacing a file on Linux (writeTextFile), and the cleanup of temporary
// files whose writer is gone. What the new file is given (owner, group,
// access) is in FileAccess.cpp.

#include "platform/linux/ReplaceFile.h"

#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/linux/FileAccess.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>

namespace kx::platform {

namespace posix {

std::string temporaryName() {
    static std::mt19937_64 random = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), static_cast<unsigned>(::getpid())};
        return std::mt19937_64(seed);
    }();
    static std::mutex guard;
    std::uint64_t bits = 0;
    {
        const std::lock_guard<std::mutex> lock(guard);
        bits = random();
    }
    return native::temporaryName(bits);
}

bool isWriteProtected(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0 && errno != ENOENT;
}

bool folderRefusesReplacing(int error, const std::string& path) {
    return (error == EACCES || error == EPERM) && fileExists(path) && !isWriteProtected(path);
}

namespace {

// The folder part of path with its closing separator, "" for a bare name.
std::string folderWithSeparator(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Whether the writer of fd, a file just made at path, owns it: it holds the
// file's lock, and the file still has that name. A cleanup of another
// launcher that came first (see removeAbandonedTemporaryFile) has locked or
// removed it; the writer then takes another name. A file system without locks
// leaves the file unlocked, and such a cleanup leaves it alone.
bool ownTemporary(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return false;
    struct stat own {};
    struct stat named {};
    return ::fstat(fd, &own) == 0 && own.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

} // namespace

int createTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = folderWithSeparator(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + temporaryName();
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || ownTemporary(fd, temporary))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

void moveOver(Descriptor& out, const std::string& temporary, const std::string& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failReplacing(error, target, ioError(error, target));
    }
    out.close();
}

} // namespace posix

using namespace posix;

void writeTextFile(const std::string& path, std::string_view bytes) {
    if (folderExists(path) || isWriteProtected(path))
        throw FileCreateError(path);
    std::string temporary;
    Descriptor fd(createTemporary(path, temporary));
    if (fd.get() < 0)
        failReplacing(errno, path, FileCreateError(path));
    giveModeFor(fd.get(), path);
    if (!writeAll(fd.get(), bytes.data(), bytes.size()) || ::fsync(fd.get()) != 0) {
        ::unlink(temporary.c_str());
        throw StreamWriteError();
    }
    // Moved while still open, so that its lock holds until it has its new name.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failReplacing(error, path, FileCreateError(path));
    }
    fd.close(); // the bytes are on the disk already (fsync)
}

void removeAbandonedTemporaryFile(const std::string& path) noexcept {
    // Its writer holds its lock from its creation until it has been moved
    // over its target; a file whose lock can be taken has no writer left.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat own {};
    struct stat named {};
    // Still under this name (not moved over its target since it was opened).
    if (::fstat(fd.get(), &own) == 0 && S_ISREG(own.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev &&
        own.st_ino == named.st_ino)
        ::unlink(path.c_str());
}

} // namespace kx::platform
