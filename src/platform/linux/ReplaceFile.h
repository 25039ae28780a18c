#pragma once

#include "platform/linux/Helpers.h"

#include <string>

// Replacing a file on Linux: a temporary file of the writer's own next to the
// target, moved over it when complete, unless the folder refuses. Copying
// (CopyFolder.cpp) replaces its targets the same way.
namespace kx::platform::posix {

// A fresh short temporary file name, whatever the length of the target's name.
std::string temporaryName();

// A file at path that may not be replaced: it exists and is read-only, or not
// writable for us. Moving a new file over it would succeed on POSIX, so it is
// checked first. Read-only is a mode without any write permission (what Windows
// calls the read-only attribute); it holds for root too, whom access() lets
// write anything that is not immutable.
bool isWriteProtected(const std::string& path);

// Whether error, of a failed creation of a file in the folder of path or of a
// move over path, is the folder refusing to have path replaced although its
// writer may write it: a folder closed to new files (or immutable), or one
// with the sticky bit where path is another user's.
bool folderRefusesReplacing(int error, const std::string& path);

// Throws the error of a failed creation or replacing of the file at path,
// otherwise, or where error says that the folder refuses, that refusal with
// the text of otherwise.
template <class Otherwise>
[[noreturn]] void failReplacing(int error, const std::string& path, const Otherwise& otherwise) {
    if (folderRefusesReplacing(error, path))
        throw ReplaceRefusedError(otherwise.what(), parentOf(path),
                                  path.substr(path.find_last_of('/') + 1));
    throw otherwise;
}

// A new temporary file of this writer's own next to target, created
// exclusively under a fresh short name (an existing name, a link among them,
// is never opened) and locked until it is closed; temporary receives its path.
// -1 with errno set when it cannot be created.
int createTemporary(const std::string& target, std::string& temporary);

// Moves the complete temporary file of out over target, then closes it: its
// lock holds until it has its new name. On failure it is removed and target
// stays as it was.
void moveOver(Descriptor& out, const std::string& temporary, const std::string& target);

} // namespace kx::platform::posix
