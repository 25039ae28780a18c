// Files and folders on Linux: whether they are there, which are the same,
// listing and creating them.

#include "platform/Platform.h"
#include "platform/linux/FileAccess.h"
#include "platform/linux/Helpers.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>

namespace kx::platform {

using namespace posix;

char separator() {
    return '/';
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
        const bool file =
            entry->d_type == DT_REG ||
            ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) && fileExists(prefix + name));
        if (file)
            names.push_back(std::move(name));
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool sameFile(const std::string& a, const std::string& b) noexcept {
    struct stat sa {};
    struct stat sb {};
    // b first: a copy asks this of a target that mostly does not exist yet,
    // and then a need not be examined at all.
    return ::stat(b.c_str(), &sb) == 0 && ::stat(a.c_str(), &sa) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

} // namespace kx::platform
