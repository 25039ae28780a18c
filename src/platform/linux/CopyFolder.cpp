// Copying files on Linux (copyFile, FolderCopy): each copy is written whole
// or not at all, as a file is replaced (ReplaceFile.cpp).

#include "platform/Platform.h"
#include "platform/linux/FileAccess.h"
#include "platform/linux/Helpers.h"
#include "platform/linux/ReplaceFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>

namespace kx::platform {

using namespace posix;

namespace {

// A folder that copies are written into, opened once for any number of
// files: they are made in it by name, and given what it gives new files.
class TargetFolder {
public:
    explicit TargetFolder(const std::string& path)
        : m_fd(::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          m_error(m_fd.get() < 0 ? errno : 0) {
        Folder folder;
        if (m_fd.get() >= 0 && examineFolder(path, folder))
            m_newFiles = NewFiles(folder, S_IRGRP | S_IWGRP);
    }
    // The folder's descriptor; -1 when it could not be opened, error() saying why.
    int fd() const { return m_fd.get(); }
    int error() const { return m_error; }
    NewFiles& newFiles() { return m_newFiles; }

private:
    Descriptor m_fd;
    int m_error;
    NewFiles m_newFiles;
};

// A new file in the folder of folderFd that has no name until nameUnnamed
// gives it one, so that a copy cut short, even by a crash, leaves nothing
// behind. -1 with errno EOPNOTSUPP where the system or the file system has
// no such files.
int openUnnamed(int folderFd) {
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (nameable) {
        const int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
    errno = EOPNOTSUPP;
    return -1;
}

// Gives the unnamed file of fd the name name in the folder of folderFd; the
// name must not exist yet. Straight from the descriptor where the system
// lets its opener do that, otherwise through its link in /proc.
bool nameUnnamed(int fd, int folderFd, const char* name) {
    static std::atomic<bool> onlyThroughProc{false};
    if (!onlyThroughProc.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", folderFd, name, AT_EMPTY_PATH) == 0)
            return true;
        if (errno != ENOENT && errno != EPERM)
            return false; // the name is taken, or the folder refuses it
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folderFd, name, AT_SYMLINK_FOLLOW) != 0)
        return false;
    onlyThroughProc.store(true, std::memory_order_relaxed);
    return true;
}

// Copies the rest of in to out; false with errno set when a read or write
// fails, readFailed telling which of the two it was.
bool copyBytes(int in, int out, bool& readFailed) {
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return true;
        if (n > 0 || errno == EINTR)
            continue;
        // Where the system copies no bytes between these two files, and where
        // it fails: reading and writing in turn from where it stopped, which
        // tells the side that fails.
        break;
    }
    static constexpr std::size_t bufferSize = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[bufferSize]);
    for (;;) {
        ssize_t n = ::read(in, buffer.get(), bufferSize);
        if (n < 0 && errno == EINTR)
            continue;
        readFailed = n < 0;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(n)))
            return false;
    }
}

// A file to copy: by its name in an open folder, or, with the folder
// AT_FDCWD, by its path; path names it in messages.
struct SourceFile {
    int folder;
    const char* name;
    const std::string& path;
};

// Copies source to the file name in folder, target by its path, as copyFile
// does.
void copyInto(const SourceFile& source, TargetFolder& folder, const char* name,
              const std::string& target) {
    struct stat read {};
    Descriptor in(openRegularFile(source.folder, source.name, read));
    if (in.get() < 0)
        throw ioError(errno, source.path);
    if (folder.fd() < 0)
        throw ioError(folder.error(), target);
    // A file that is its own target, by the file system's identity, is left
    // as it is: what it would be replaced with.
    struct stat there {};
    if (::fstatat(folder.fd(), name, &there, 0) == 0 && there.st_dev == read.st_dev &&
        there.st_ino == read.st_ino)
        return;

    // The copy is written to an unnamed file, which is named target when
    // complete: directly when there is no file of that name yet (the common
    // case, and the cheap one), through a temporary name otherwise.
    Descriptor unnamed(openUnnamed(folder.fd()));
    if (unnamed.get() < 0 && errno != EOPNOTSUPP) {
        const int error = errno;
        failReplacing(error, target, ioError(error, target));
    }
    if (unnamed.get() >= 0) {
        folder.newFiles().give(unnamed.get());
        bool readFailed = false;
        if (!copyBytes(in.get(), unnamed.get(), readFailed))
            throw ioError(errno, readFailed ? source.path : target);
        if (nameUnnamed(unnamed.get(), folder.fd(), name)) {
            if (!unnamed.close()) {
                const int error = errno;
                ::unlinkat(folder.fd(), name, 0);
                throw ioError(error, target);
            }
            return;
        }
        if (errno != EEXIST)
            throw ioError(errno, target);
        if (isWriteProtected(target))
            throw ioError(EACCES, target);
        struct stat old {};
        if (::fstatat(folder.fd(), name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
            keepAccessOf(unnamed.get(), old, target);
        // Locked before it has a name a cleanup can find, so that the cleanup
        // never takes it for abandoned.
        ::flock(unnamed.get(), LOCK_EX | LOCK_NB);
        std::string temporary;
        bool named = false;
        for (int attempt = 0; attempt < 100 && !named; ++attempt) {
            temporary = temporaryName();
            named = nameUnnamed(unnamed.get(), folder.fd(), temporary.c_str());
            if (!named && errno != EEXIST)
                throw ioError(errno, target);
        }
        if (!named)
            throw ioError(EEXIST, target);
        // Moved while still open, so that its lock holds until it has its new name.
        if (::renameat(folder.fd(), temporary.c_str(), folder.fd(), name) != 0) {
            const int error = errno;
            ::unlinkat(folder.fd(), temporary.c_str(), 0);
            failReplacing(error, target, ioError(error, target));
        }
        return;
    }

    // Elsewhere a named temporary file.
    if (isWriteProtected(target))
        throw ioError(EACCES, target);
    std::string temporary;
    Descriptor out(createTemporary(target, temporary));
    if (out.get() < 0) {
        const int error = errno;
        failReplacing(error, target, ioError(error, target));
    }
    giveModeFor(out.get(), target);
    bool readFailed = false;
    if (!copyBytes(in.get(), out.get(), readFailed)) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ioError(error, readFailed ? source.path : target);
    }
    moveOver(out, temporary, target);
}

} // namespace

void copyFile(const std::string& source, const std::string& target) {
    TargetFolder folder(parentOf(target));
    const std::string name = target.substr(target.find_last_of('/') + 1);
    copyInto({.folder = AT_FDCWD, .name = source.c_str(), .path = source}, folder, name.c_str(),
             target);
}

struct FolderCopy::State {
    State(const std::string& from, const std::string& to)
        : source(withSeparator(from)), target(withSeparator(to)),
          sourceFolder(::open(from.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          sourceError(sourceFolder.get() < 0 ? errno : 0), into(to) {}

    std::string source; // the folders, with the separator
    std::string target;
    Descriptor sourceFolder;
    int sourceError; // of opening the source folder
    TargetFolder into;
};

FolderCopy::FolderCopy(const std::string& sourceFolder, const std::string& targetFolder)
    : m_state(new State(sourceFolder, targetFolder)) {}

FolderCopy::~FolderCopy() = default;

void FolderCopy::copy(const std::string& name) {
    const std::string source = m_state->source + name;
    const std::string target = m_state->target + name;
    if (m_state->sourceFolder.get() < 0)
        throw ioError(m_state->sourceError, source);
    copyInto({.folder = m_state->sourceFolder.get(), .name = name.c_str(), .path = source},
             m_state->into, name.c_str(), target);
}

} // namespace kx::platform
