#pragma once

#include <filesystem>
#include <functional>
#include <string>

// Cases that need the process itself changed (its user, its limits, its
// signals) run in a forked child, so the test program stays as it was.
namespace kx::test {

// Runs body in a forked child and returns the text it returned, or a note of
// how the child ended abnormally.
std::string inChild(const std::function<std::string()>& body);

// In a child: when running as root, become the user "nobody", to whom
// permission bits apply. False when that failed.
bool becomeUnprivileged();

// In a child: lowers the limit of open descriptors and opens descriptors
// until none is left but `free` of them.
bool useUpDescriptors(int free);

// Gives the process its full limit of descriptors again (the used-up ones stay
// open), so that what runs next, a sanitizer's checks among it, can open files.
void restoreDescriptorLimit();

// In a child: files may grow to `bytes` at most; a longer write fails with
// EFBIG instead of ending the process.
bool limitFileSize(long bytes);

// In a child: the system refuses unnamed files (O_TMPFILE) as a file system
// without them does, so that file writing takes its other way. False where
// that cannot be arranged.
bool refuseUnnamedFiles();

// In a child: the system refuses to give a file a name straight from its
// descriptor (linkat with AT_EMPTY_PATH), as systems before Linux 6.10 do for
// all but root, so that an unnamed file is named through /proc. False where
// that cannot be arranged.
bool refuseNamingFromDescriptors();

// The immutable flag of a file or folder, which refuses changes to root too.
// Cleared again when the guard goes.
class ImmutableFlag {
public:
    ImmutableFlag() = default;
    ~ImmutableFlag();
    ImmutableFlag(const ImmutableFlag&) = delete;
    ImmutableFlag& operator=(const ImmutableFlag&) = delete;

    // False with a reason when the file system or the process cannot set it.
    bool set(const std::filesystem::path& path, std::string& whyNot);
    void clear();

private:
    std::filesystem::path m_path;
};

} // namespace kx::test
