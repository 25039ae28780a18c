#pragma once

#include "platform/windows/Helpers.h"

#include <string>

// Replacing a file on Windows: a temporary file of the writer's own next to
// the target, moved over it when complete. Copying (CopyFolder.cpp) replaces
// its targets the same way.
namespace kx::platform::windows {

bool isReadOnlyFile(const std::string& path);

// A new, empty temporary file of this writer's own next to target, created
// exclusively under a fresh short name (CREATE_NEW: an existing name, a link
// among them, is never opened), held open until it has been moved, so no
// cleanup removes it meanwhile; temporary receives its path. Its dates are
// those of its writing.
HANDLE createTemporary(const std::string& target, std::string& temporary);

// The attributes of the file at target that a file replacing it keeps (not
// read-only: such a file is never replaced); normal ones when there is none.
DWORD keptAttributes(const std::string& target);

// The same, from the attributes of the file at target as the system gave
// them (INVALID_FILE_ATTRIBUTES: there is none).
DWORD keptAttributesOf(DWORD attributes);

// Renames the file open as file (with DELETE access) over target, through
// that opening: what MoveFileExW does after opening the file by its name once
// more. False with the system's error set when it cannot.
bool renameOver(HANDLE file, const std::string& target);

// How a complete file is moved over its target: written through to the disk
// (after its writer flushed it), or left to the system's cache, as the
// system's own copy leaves a copy; the latter is renamed through the opening
// the writer holds, which spares the system a second opening by name.
enum class Move { WrittenThrough, Cached };

// Gives the complete temporary file, still open, the attributes it keeps
// (unless normal ones, which a new one has) and moves it over target, then
// closes it: it is open, and so cannot be removed by a cleanup
// (removeAbandonedTemporaryFile), until it has its new name. False with the
// system's error set when it cannot be moved.
bool replaceWith(Handle& file, const std::string& temporary, const std::string& target,
                 DWORD attributes, Move move);

} // namespace kx::platform::windows
