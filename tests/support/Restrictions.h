#pragma once

#include "common/Errors.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Ways to make a step of the launcher fail the way users meet it: a file that
// is read-only or unreadable, a folder closed to new files, a full disk. One
// implementation file per system, like the platform layer.
namespace kx::test {

// The error box's lines for error, without their closing periods: its text
// and, where it has more to say, its next line.
inline std::string errorLines(const Error& error) {
    const std::string next = error.nextLine();
    return next.empty() ? error.what() : error.what() + ("\n" + next);
}

// "" when action returned, otherwise the lines of the kx::Error it threw.
inline std::string errorTextOf(const std::function<void()>& action) {
    try {
        action();
        return "";
    } catch (const Error& e) {
        return errorLines(e);
    }
}

// errorTextOf(action), run with an ordinary user's rights on folder and
// everything below it. The tests also run as root (CI does), and root ignores
// permission bits: then folder is handed to the user "nobody" and the action
// runs in a child process that has given up root's rights. Nothing when the
// rights cannot be given up here; the caller skips.
std::optional<std::string> errorTextAsOrdinaryUser(const std::filesystem::path& folder,
                                                   const std::function<void()>& action);

// Whether permission bits can make a file unreadable or close a folder to new
// files. Windows has only the read-only attribute of a file.
bool accessBitsHold();

// errorTextOf(action) while every write stops short after a few bytes, as on a
// full disk. Nothing where this cannot be arranged.
std::optional<std::string> errorTextWithFullDisk(const std::function<void()>& action);

// Makes the file at path size bytes long without writing them, as a sparse
// file that takes no room on the disk (a gigabyte, a terabyte).
void setFileSize(const std::filesystem::path& path, std::uint64_t size);

// Gives the file the system's hidden mark. False where a file keeps its name
// and cannot be hidden (on POSIX systems only a leading dot hides a file).
bool makeHidden(const std::filesystem::path& file);

} // namespace kx::test
