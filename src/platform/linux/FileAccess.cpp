#include "platform/linux/FileAccess.h"

#include "platform/linux/Helpers.h"

#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace kx::platform::posix {

namespace {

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

} // namespace

bool examineFolder(const std::string& path, Folder& folder) {
    if (::stat(path.c_str(), &folder.st) != 0)
        return false;
    folder.listForNewFiles = ::getxattr(path.c_str(), listForNewFiles, nullptr, 0) > 0;
    return true;
}

NewFiles::NewFiles(const Folder& folder, mode_t groupAccess)
    : m_owner(folder.st.st_uid), m_group(folder.st.st_gid), m_groupAccess(groupAccess) {
    const bool groupWrites = (folder.st.st_mode & S_IWGRP) != 0;
    // The group the system gives what the writer makes there.
    const gid_t made = (folder.st.st_mode & S_ISGID) != 0 ? folder.st.st_gid : ::getegid();
    m_giveOwner = m_owner != ::geteuid();
    m_giveGroup = groupWrites && made != m_group;
    m_share = groupWrites && !folder.listForNewFiles;
}

void NewFiles::give(int fd) {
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

void giveModeFor(int fd, const std::string& target) {
    struct stat old {};
    Folder folder;
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        keepAccessOf(fd, old, target);
    else if (examineFolder(parentOf(target), folder))
        NewFiles(folder, S_IRGRP | S_IWGRP).give(fd);
}

} // namespace kx::platform::posix
