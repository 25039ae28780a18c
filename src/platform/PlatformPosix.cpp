// The platform interface on Linux and other POSIX systems.

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "platform/PlatformNative.h"
#include "platform/StartScriptRunner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// A fresh short temporary file name, whatever the length of the target's name.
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

// Whether error, of a failed creation of a file in the folder of path or of a
// move over path, is the folder refusing to have path replaced although its
// writer may write it: a folder closed to new files (or immutable), or one
// with the sticky bit where path is another user's.
bool folderRefusesReplacing(int error, const std::string& path) {
    return (error == EACCES || error == EPERM) && fileExists(path) && !isWriteProtected(path);
}

// Throws the error of a failed creation or replacing of the file at path:
// the folder's refusal where that is what error says, otherwise.
template <class Otherwise>
[[noreturn]] void failReplacing(int error, const std::string& path, const Otherwise& otherwise) {
    if (folderRefusesReplacing(error, path))
        throw ReplaceRefusedError(parentOf(path), path.substr(path.find_last_of('/') + 1));
    throw otherwise;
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
    struct stat own {}, named {};
    return ::fstat(fd, &own) == 0 && own.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           own.st_dev == named.st_dev && own.st_ino == named.st_ino;
}

// A new temporary file of this writer's own next to target, created
// exclusively under a fresh short name (an existing name, a link among them,
// is never opened) and locked until it is closed; temporary receives its path.
// -1 with errno set when it cannot be created.
int createTemporary(const std::string& target, std::string& temporary) {
    const std::string folder = folderWithSeparator(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + temporaryName();
        const int fd = ::open(temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0 || ownTemporary(fd, temporary))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The extended attributes in which the system keeps a file's access control
// list beyond its mode, and a folder's list for the files made in it.
constexpr const char* accessList = "system.posix_acl_access";
constexpr const char* listForNewFiles = "system.posix_acl_default";

// The access control list of the file at path as the system keeps it; empty
// when the file has none beyond its mode, or it cannot be read.
std::string accessListOf(const std::string& path) {
    std::string list(256, '\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t n = ::lgetxattr(path.c_str(), accessList, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            return list;
        }
        const ssize_t size =
            errno == ERANGE ? ::lgetxattr(path.c_str(), accessList, nullptr, 0) : -1;
        if (size <= 0)
            break;
        list.resize(static_cast<std::size_t>(size));
    }
    return {};
}

// What a folder gives the files and folders made in it.
struct Folder {
    struct stat st {};
    // It has an access control list for new files, which then decides their
    // access instead of the umask.
    bool listForNewFiles = false;
};

bool examineFolder(const std::string& path, Folder& folder) {
    if (::stat(path.c_str(), &folder.st) != 0)
        return false;
    folder.listForNewFiles = ::getxattr(path.c_str(), listForNewFiles, nullptr, 0) > 0;
    return true;
}

// What a writer gives the files or folders it makes in a folder, learned
// from the folder once for any number of them. A writer who may give files
// away (root) gives them to the folder's owner and group, as if that owner
// had made them. In a folder its group may write in, a member of that group
// gives them the folder's group, as the set-group-id bit would, and the group
// gets groupAccess to them, unless the folder's list for new files has given
// their access already (the group's bits would widen that list's mask).
class NewFiles {
public:
    NewFiles() = default; // gives nothing
    NewFiles(const Folder& folder, mode_t groupAccess)
        : m_owner(folder.st.st_uid), m_group(folder.st.st_gid), m_groupAccess(groupAccess) {
        const bool groupWrites = (folder.st.st_mode & S_IWGRP) != 0;
        // The group the system gives what the writer makes there.
        const gid_t made = (folder.st.st_mode & S_ISGID) != 0 ? folder.st.st_gid : ::getegid();
        m_giveOwner = m_owner != ::geteuid();
        m_giveGroup = groupWrites && made != m_group;
        m_share = groupWrites && !folder.listForNewFiles;
    }

    // Gives the file or folder of fd, just made in the folder, what the folder
    // gives. Failures leave it as it was made; a change the writer may not make
    // is not tried again.
    void give(int fd) {
        bool given = false;
        if (m_giveOwner) {
            given = ::fchown(fd, m_owner, m_group) == 0;
            m_giveOwner = given;
        }
        if (!given && m_giveGroup && ::fchown(fd, static_cast<uid_t>(-1), m_group) != 0)
            m_giveGroup = false; // not a member
        if (!m_share)
            return;
        if (m_sharedMode == 0) { // the umask's mode, learned from the first one
            struct stat own {};
            if (::fstat(fd, &own) != 0)
                return;
            m_sharedMode = (own.st_mode & 07777) | m_groupAccess;
        }
        ::fchmod(fd, m_sharedMode);
    }

private:
    uid_t m_owner = 0;
    gid_t m_group = 0;
    mode_t m_groupAccess = 0;
    bool m_giveOwner = false;
    bool m_giveGroup = false;
    bool m_share = false;
    mode_t m_sharedMode = 0;
};

// Gives the new file of fd what the file at path it is to replace, old, has:
// its owner and group where the writer may give them (root may give both, a
// user the group when it is one of the user's), and its access: its access
// control list when it has one, otherwise its mode. Failures leave the file
// as it was made.
void keepAccessOf(int fd, const struct stat& old, const std::string& path) {
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return;
    // In a folder with the set-group-id bit the new file has the folder's
    // group already, as the old one had.
    if (old.st_uid == own.st_uid || ::fchown(fd, old.st_uid, old.st_gid) != 0)
        if (old.st_gid != own.st_gid)
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    // The list sets the mode's bits too, the group's from its mask; the mode
    // alone would give the group the mask's access.
    const std::string list = accessListOf(path);
    if (list.empty() || ::fsetxattr(fd, accessList, list.data(), list.size(), 0) != 0)
        ::fchmod(fd, old.st_mode & 0777);
}

// Gives the new file of fd, to be moved over target, what the file it
// replaces has (keepAccessOf), or what its folder gives a new file where
// none is to be replaced (NewFiles).
void giveModeFor(int fd, const std::string& target) {
    struct stat old {};
    Folder folder;
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        keepAccessOf(fd, old, target);
    else if (examineFolder(parentOf(target), folder))
        NewFiles(folder, S_IRGRP | S_IWGRP).give(fd);
}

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
#ifdef O_TMPFILE
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (nameable) {
        const int fd = ::openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
#else
    (void)folderFd;
#endif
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

// Moves the complete temporary file of out over target, then closes it: its
// lock holds until it has its new name. On failure it is removed and target
// stays as it was.
void moveOver(Descriptor& out, const std::string& temporary, const std::string& target) {
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        failReplacing(error, target, ioError(error, target));
    }
    out.close();
}

// Opens the file name in the folder of folderFd (or the path name with
// AT_FDCWD) for reading without waiting, a regular file only: a FIFO, a
// device or a folder is never read (EISDIR for a folder, EINVAL, what the
// system's own file copy says of the others); st receives its status. -1
// with errno set otherwise.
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
        errno = error;
        return -1;
    }
    return fd;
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

// The folder with its closing separator.
std::string withSeparator(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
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
        if (!copyBytes(in.get(), unnamed.get()))
            throw ioError(errno, target);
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
    if (!copyBytes(in.get(), out.get())) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ioError(error, target);
    }
    moveOver(out, temporary, target);
}

} // namespace

char separator() { return '/'; }

std::optional<std::string> executablePath() {
    // The link's target may be longer than PATH_MAX; a result that fills the
    // buffer may be cut short and is asked again with a larger one.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return std::nullopt;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        if (buffer.size() >= (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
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
    if (::mkdir(path.c_str(), 0777) != 0)
        throw ioError(errno, path);
    // Given and shared by its parent as a new file is: a parent its group may
    // write in makes the new folder that group's and writable for it (the
    // parent's set-group-id bit, when it has one, comes with it). Changed
    // through the folder just made, never through a link that may have taken
    // its name since.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Folder parent;
    if (fd.get() >= 0 && examineFolder(parentOf(path), parent))
        NewFiles(parent, S_IRWXG).give(fd.get());
}

std::vector<std::string> listFiles(const std::string& folder) {
    const std::string prefix = withSeparator(folder);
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

void copyFile(const std::string& source, const std::string& target) {
    TargetFolder folder(parentOf(target));
    const std::string name = target.substr(target.find_last_of('/') + 1);
    copyInto({AT_FDCWD, source.c_str(), source}, folder, name.c_str(), target);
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
    copyInto({m_state->sourceFolder.get(), name.c_str(), source}, m_state->into, name.c_str(),
             target);
}

void removeAbandonedTemporaryFile(const std::string& path) noexcept {
    // Its writer holds its lock from its creation until it has been moved
    // over its target; a file whose lock can be taken has no writer left.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat own {}, named {};
    // Still under this name (not moved over its target since it was opened).
    if (::fstat(fd.get(), &own) == 0 && S_ISREG(own.st_mode) &&
        ::lstat(path.c_str(), &named) == 0 && own.st_dev == named.st_dev &&
        own.st_ino == named.st_ino)
        ::unlink(path.c_str());
}

void deleteFile(const std::string& path) noexcept { ::unlink(path.c_str()); }

namespace {

// The folders where the runner looks for the start script's program, in its
// order, each once: folder, where it runs the program, then the folders of
// PATH as execvp reads it (with its default when there is none). A relative
// one is taken from folder, as the runner finds it there; an empty one or "."
// is folder itself.
std::vector<std::string> programFolders(const std::string& folder) {
    std::vector<std::string> places{folder};
    const std::string base = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    const char* path = std::getenv("PATH");
    const std::string list = path ? path : "/bin:/usr/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(':', start);
        std::string place = list.substr(start, end == std::string::npos ? end : end - start);
        if (place.empty() || place == ".")
            place = folder;
        else if (place.front() != '/')
            place = base + place;
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
        if (end == std::string::npos)
            return places;
        start = end + 1;
    }
}

// The path of program in place, when a file of that name there may be run.
std::optional<std::string> programIn(const std::string& place, const std::string& program) {
    std::string candidate = place;
    if (candidate.empty() || candidate.back() != '/')
        candidate += '/';
    candidate += program;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    const auto places = programFolders(folder);
    for (const auto& place : places)
        if (programIn(place, program))
            return std::nullopt;
    return places;
}

std::string dosboxText(std::string_view utf8) { return std::string(utf8); }
std::string batchText(std::string_view utf8) { return std::string(utf8); }

namespace native {

namespace {

// Runs the first of programs that starts, in folder, with argv. Only calls
// that are safe between a fork and an exec.
[[noreturn]] void runCommand(const std::string& folder, const std::vector<std::string>& programs,
                             char* const argv[]) {
    if (::chdir(folder.c_str()) != 0)
        ::_exit(127);
    for (const auto& program : programs)
        ::execv(program.c_str(), argv);
    ::_exit(127);
}

} // namespace

// The file is not read again: another launcher may have replaced it since its
// writer wrote text.
void openStartScript(const std::string& /*scriptPath*/, std::string_view text,
                     WindowHandle /*owner*/) {
    const auto command = parseStartScript(text);
    if (!command)
        return;
    // Where it finds the program, looked up as the check before play looks.
    std::vector<std::string> programs;
    for (const auto& place : programFolders(command->folder))
        if (auto program = programIn(place, command->program))
            programs.push_back(std::move(*program));
    if (programs.empty())
        return;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command->program.c_str()));
    for (const auto& argument : command->arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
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
            runCommand(command->folder, programs, argv.data());
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace native

} // namespace kx::platform
