// The platform interface on Linux and other POSIX systems.

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/StartScriptRunner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::platform {

namespace {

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

std::string parentOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The error of a failed byte-wise operation on path, from errno.
InOutError ioError(int error, const std::string& path) {
    IoFailure kind = IoFailure::Other;
    switch (error) {
    case ENOENT:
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
    return InOutError(error, ioFailureText(kind, error));
}

// A file at path that may not be replaced: it exists and is read-only, or not
// writable for us. Moving a new file over it would succeed on POSIX, so it is
// checked first. Read-only is a mode without any write permission (what Windows
// calls the read-only attribute); it holds for root too, whom access() lets
// write anything that is not immutable.
bool isWriteProtected(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0 && errno != ENOENT;
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int openTemporary(const std::string& temporary) {
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// A new file in folder that has no name until nameUnnamed gives it one, so
// that a copy cut short, even by a crash, leaves nothing behind. -1 with errno
// EOPNOTSUPP where the system or the file system has no such files.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (nameable) {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
#else
    (void)folder;
#endif
    errno = EOPNOTSUPP;
    return -1;
}

// Gives the unnamed file of fd the name path, which must not exist yet.
bool nameUnnamed(int fd, const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Closes the complete temporary file and moves it over target. On failure it
// is removed and target stays as it was.
void moveOver(Descriptor& out, const std::string& temporary, const std::string& target) {
    if (!out.close() || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ioError(error, target);
    }
}

// Copies the rest of in to out; false with errno set when a read or write fails.
bool copyBytes(int in, int out) {
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
            break;
        return false;
    }
    static constexpr std::size_t bufferSize = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), bufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(n)))
            return false;
    }
}

} // namespace

char separator() { return '/'; }

std::string executablePath() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool fileExists(const std::string& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folderExists(const std::string& path) noexcept {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void createFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0)
        throw ioError(errno, path);
}

std::vector<std::string> listFiles(const std::string& folder) {
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        throw ioError(errno, prefix); // a missing folder is a folder of the path
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.empty() || name.front() == '.')
            continue; // hidden, and the folder's own entries
        // The entry's type spares a look at the file, except for links and
        // file systems that do not tell it.
        const bool file = entry->d_type == DT_REG ||
                          ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                           fileExists(prefix + name));
        if (file)
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool sameFile(const std::string& a, const std::string& b) noexcept {
    struct stat sa {}, sb {};
    // b first: a copy asks this of a target that mostly does not exist yet,
    // and then a need not be examined at all.
    return ::stat(b.c_str(), &sb) == 0 && ::stat(a.c_str(), &sa) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string readTextFile(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode))
        throw FileOpenError(path);
    std::string bytes;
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
    }
}

void writeTextFile(const std::string& path, std::string_view bytes) {
    if (folderExists(path) || isWriteProtected(path))
        throw FileCreateError(path);
    const std::string temporary = path + std::string(temporarySuffix);
    Descriptor fd(openTemporary(temporary));
    if (fd.get() < 0)
        throw FileCreateError(path);
    bool written = writeAll(fd.get(), bytes.data(), bytes.size()) && ::fsync(fd.get()) == 0;
    bool closed = fd.close();
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        throw StreamWriteError();
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw FileCreateError(path);
    }
}

void copyFile(const std::string& source, const std::string& target) {
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        throw ioError(errno, source);
    const std::string temporary = target + std::string(temporarySuffix);

    // The copy is written to an unnamed file, which is named target when
    // complete: directly when there is no file of that name yet (the common
    // case, and the cheap one), through the temporary name otherwise.
    Descriptor unnamed(openUnnamed(parentOf(target)));
    if (unnamed.get() >= 0) {
        if (!copyBytes(in.get(), unnamed.get()))
            throw ioError(errno, target);
        if (nameUnnamed(unnamed.get(), target)) {
            if (!unnamed.close()) {
                const int error = errno;
                ::unlink(target.c_str());
                throw ioError(error, target);
            }
            return;
        }
        if (errno != EEXIST)
            throw ioError(errno, target);
        if (isWriteProtected(target))
            throw ioError(EACCES, target);
        ::unlink(temporary.c_str());
        if (!nameUnnamed(unnamed.get(), temporary))
            throw ioError(errno, target);
        moveOver(unnamed, temporary, target);
        return;
    }
    if (errno != EOPNOTSUPP)
        throw ioError(errno, target);

    // Elsewhere a named temporary file.
    if (isWriteProtected(target))
        throw ioError(EACCES, target);
    Descriptor out(openTemporary(temporary));
    if (out.get() < 0)
        throw ioError(errno, target);
    if (!copyBytes(in.get(), out.get())) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ioError(error, target);
    }
    moveOver(out, temporary, target);
}

void deleteFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

std::string dosboxText(std::string_view utf8) { return std::string(utf8); }
std::string batchText(std::string_view utf8) { return std::string(utf8); }

namespace native {

namespace {

[[noreturn]] void runCommand(const StartScriptCommand& command) {
    if (::chdir(command.folder.c_str()) != 0)
        ::_exit(127);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command.program.c_str()));
    for (const auto& argument : command.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The program of the DOSBox folder comes first, then the one on PATH.
    if (command.program.find('/') == std::string::npos) {
        const std::string local = "./" + command.program;
        if (::access(local.c_str(), X_OK) == 0)
            ::execv(local.c_str(), argv.data());
    }
    ::execvp(command.program.c_str(), argv.data());
    ::_exit(127);
}

} // namespace

void openStartScript(const std::string& scriptPath, WindowHandle /*owner*/) {
    std::string text;
    try {
        text = readTextFile(scriptPath);
    } catch (const Error&) {
        return;
    }
    const auto command = parseStartScript(text);
    if (!command)
        return;
    // Two forks: the middle child ends at once and is reaped here, the program
    // runs in a session of its own and outlives the launcher.
    pid_t child = ::fork();
    if (child < 0)
        return;
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) {
            int null = ::open("/dev/null", O_RDONLY);
            if (null >= 0) {
                ::dup2(null, STDIN_FILENO);
                ::close(null);
            }
            runCommand(*command);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace native

} // namespace kx::platform
