#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

// What a file or folder the launcher makes is given on Linux: the owner, the
// group and the access (mode or access control list) of the file it replaces,
// or what its folder gives new ones.
namespace kx::platform::posix {

// What a folder gives the files and folders made in it.
struct Folder {
    struct stat st {};
    // It has an access control list for new files, which then decides their
    // access instead of the umask.
    bool listForNewFiles = false;
};

bool examineFolder(const std::string& path, Folder& folder);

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
    NewFiles(const Folder& folder, mode_t groupAccess);

    // Gives the file or folder of fd, just made in the folder, what the folder
    // gives. Failures leave it as it was made; a change the writer may not make
    // is not tried again.
    void give(int fd);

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
void keepAccessOf(int fd, const struct stat& old, const std::string& path);

// Gives the new file of fd, to be moved over target, what the file it
// replaces has (keepAccessOf), or what its folder gives a new file where
// none is to be replaced (NewFiles).
void giveModeFor(int fd, const std::string& target);

} // namespace kx::platform::posix
