#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <sys/types.h>

// Cases that need the process itself changed (its user, its limits, its
// signals, its mount namespace, its root folder, its system-call filter) run
// in a forked child, so the test program stays as it was.
namespace kx::test {

// Waits until child has ended, through interruptions, and returns its wait
// status.
int reap(pid_t child);

// Runs body in a forked child and returns the text it returned, or a note of
// how the child ended abnormally.
std::string inChild(const std::function<std::string()>& body);

enum class ChildEnd { Passed, Failed, Skipped };
void PrintTo(ChildEnd end, std::ostream* os);

// Runs body, which checks with GoogleTest's assertions, in a forked child.
// The child's failures are printed as they happen; the result says whether
// the child passed, failed (a failure, an exception, an abnormal end) or
// skipped (skipChild).
ChildEnd runInChild(const std::function<void()>& body);

// In a child of runInChild: ends it as skipped, printing why.
[[noreturn]] void skipChild(const std::string& why);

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
