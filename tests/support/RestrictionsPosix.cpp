/*
 * Runs an action under tighter conditions and returns its error text. For an ordinary user's
 * rights, a root process hands the folder over, forks a child that drops its rights and runs the
 * action, and reads the child's single report from a pipe. The full disk is imitated in this
 * process itself, by a file size limit that is undone afterwards.
 */
#include "Restrictions.h"

#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::test {

namespace fs = std::filesystem;

namespace {

constexpr uid_t nobody = 65534;

// What the child reports through the pipe: one letter, then the error text.
constexpr char ranMark = 'R';
constexpr char cannotDropMark = 'D';

void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// lchown changes a symbolic link itself, so nothing outside the folder changes owner through a
// link.
bool handToNobody(const fs::path& folder) {
    if (::lchown(folder.c_str(), nobody, nobody) != 0)
        return false;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error))
        if (::lchown(it->path().c_str(), nobody, nobody) != 0)
            return false;
    return !error;
}

[[noreturn]] void runAsNobody(int pipe, const fs::path& folder,
                              const std::function<void()>& action) {
    // Groups go before the user, since without root's user id the process may no longer change
    // them. The access check catches a folder that stays out of reach, for instance below a closed
    // parent.
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setresgid(nobody, nobody, nobody) == 0 &&
                         ::setresuid(nobody, nobody, nobody) == 0 && ::geteuid() == nobody &&
                         ::access(folder.c_str(), R_OK | W_OK | X_OK) == 0;
    std::string report(1, cannotDropMark);
    if (dropped) {
        try {
            report = ranMark + errorTextOf(action);
        } catch (const std::exception& e) {
            report = ranMark + std::string("unexpected exception: ") + e.what();
        } catch (...) {
            report = ranMark + std::string("unexpected exception");
        }
    }
    writeAll(pipe, report);
    ::_exit(0);
}

} // namespace

std::optional<std::string> errorTextAsOrdinaryUser(const fs::path& folder,
                                                   const std::function<void()>& action) {
    if (::geteuid() != 0)
        return errorTextOf(action);
    if (!handToNobody(folder))
        return std::nullopt;
    int pipe[2];
    if (::pipe(pipe) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipe[0]);
        runAsNobody(pipe[1], folder, action);
    }
    ::close(pipe[1]);
    // The parent's own write end must be closed by now, or the read would never meet the end of
    // the pipe. Reading comes before reaping because a child with a report larger than the pipe's
    // buffer would otherwise wait forever.
    const std::string report = readAll(pipe[0]);
    ::close(pipe[0]);
    const int status = reap(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.empty())
        return "the child process running the step ended abnormally";
    if (report.front() == cannotDropMark)
        return std::nullopt;
    // Without the mark, "R" alone becomes "", meaning that the action returned.
    return report.substr(1);
}

void setFileSize(const std::filesystem::path& path, std::uint64_t size) {
    std::filesystem::resize_file(path, size);
}

bool accessBitsHold() {
    return true;
}

std::optional<std::string> errorTextWithFullDisk(const std::function<void()>& action) {
    // A file size limit makes a write past it stop short, for root too.
    rlimit old{};
    if (::getrlimit(RLIMIT_FSIZE, &old) != 0)
        return std::nullopt;
    rlimit small = old;
    // Only the soft limit drops, so it may be raised again without root's rights. A 100-byte write
    // to a new file stores 64 bytes, and the next one fails.
    small.rlim_cur = 64;
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
        return std::nullopt;
    // SIGXFSZ would end the process by default; ignored, it lets the write fail with EFBIG.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    try {
        error = errorTextOf(action);
    } catch (...) {
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        throw;
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    return error;
}

bool makeHidden(const std::filesystem::path&) {
    return false;
}

} // namespace kx::test
