/*
 * Runs test bodies in forked children and provides ways to make system calls fail inside them.
 * Identity, resource limits and call filters are changed for the calling process itself, so they
 * belong in a child, whose end discards them. A child reports back as text through a pipe or as an
 * exit code, and both kinds are collected by the same wait. The immutable flag is different: it
 * stays on the file after the process has ended, so an object keeps the path and takes the flag
 * off again.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/fs.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kx::test {

namespace {
// Must differ from 0 and 1, the codes with which a child of runInChild reports success and
// failure.
constexpr int skippedCode = 77;
}

int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string inChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child < 0)
        return "(no fork)";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& e) {
            text = std::string("(exception) ") + e.what();
        }
        const char* data = text.data();
        std::size_t left = text.size();
        // A write to a pipe may take only part of the text, so the rest is offered again until
        // nothing is left.
        while (left > 0) {
            const ssize_t n = ::write(pipeEnds[1], data, left);
            if (n <= 0)
                ::_exit(2);
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    // Reads to the end before reaping: a child with more text than the pipe holds blocks in write,
    // and waiting for its exit first would never end. The end of file comes only because the
    // parent has closed its own copy of the write end.
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeEnds[0]);
    const int status = reap(child);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(child ended abnormally, status " + std::to_string(status) + ") " + text;
    return text;
}

void PrintTo(ChildEnd end, std::ostream* os) {
    *os << (end == ChildEnd::Passed ? "passed" : end == ChildEnd::Failed ? "failed" : "skipped");
}

ChildEnd runInChild(const std::function<void()>& body) {
    // Text still buffered here would be copied into the child and printed twice, as the child
    // flushes its buffers too.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return ChildEnd::Failed;
    }
    if (child == 0) {
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "unexpected exception: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "unexpected exception";
        }
        // _exit does not flush stdio, so the child's messages would be lost without this. The exit
        // code is all the parent's test learns of a failure here; HasFailure also counts failures
        // from before the fork, which the child inherits.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    const int status = reap(child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ChildEnd::Passed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == skippedCode)
        return ChildEnd::Skipped;
    // Death by a signal and every other exit code count as a failure.
    return ChildEnd::Failed;
}

// Ends the calling process, so it belongs only in a body run by runInChild. A failure already
// recorded wins over the skip.
void skipChild(const std::string& why) {
    std::printf("[  SKIPPED ] %s\n", why.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(::testing::Test::HasFailure() ? 1 : skippedCode);
}

bool becomeUnprivileged() {
    if (::geteuid() != 0)
        return true;
    const uid_t nobody = 65534;
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups.
    return ::setgroups(0, nullptr) == 0 && ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
           ::geteuid() == nobody;
}

bool useUpDescriptors(int free) {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    // A low soft limit keeps the loop below short. With only descriptors 0 to 2 open, it opens 3
    // to 63, and free = 2 then closes 63 and 62.
    limit.rlim_cur = 64;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    std::vector<int> opened;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY);
        if (fd < 0) {
            // Only EMFILE means that this process has reached its own limit; another error proves
            // nothing about it.
            if (errno != EMFILE)
                return false;
            break;
        }
        opened.push_back(fd);
    }
    for (int i = 0; i < free && !opened.empty(); ++i) {
        if (::close(opened.back()) != 0)
            return false;
        opened.pop_back();
    }
    return true;
}

// Raises the soft limit to the hard one, not to its earlier value; the descriptors opened above
// stay open.
void restoreDescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool limitFileSize(long bytes) {
    // By default this signal kills the process at the first write past the limit; ignored, it lets
    // the write fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

namespace {

// Makes the system call nr fail with error when its argument argument has
// every bit of bits set. False where that cannot be arranged.
bool refuseCallWith(long nr, int argument, unsigned bits, int error) {
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
    constexpr unsigned arch = 0;
#endif
    if (arch == 0)
        return false;
    // The filter loads 32-bit words, and on these little-endian processors the low half of a
    // 64-bit argument comes first. Argument 2 is at 16 + 2 * 8 = 32.
    const unsigned argumentLow =
        offsetof(struct seccomp_data, args) + static_cast<unsigned>(argument) * sizeof(__u64);
    // Each jump gives the number of instructions to skip when true and when false. Another
    // architecture numbers its calls differently and is allowed through, as is every other call.
    // Only when the masked argument equals bits does control fall to the errno result; otherwise
    // it skips to the final allow.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentLow),
        BPF_STMT(BPF_ALU | BPF_AND | BPF_K, bits),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, bits, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program {};
    program.len = sizeof filter / sizeof filter[0];
    program.filter = filter;
    // Without this setting an unprivileged process may not install a filter. The filter cannot be
    // taken off again and passes to later children.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

bool refuseUnnamedFiles() {
    // openat(..., flags) with O_TMPFILE in flags fails with EOPNOTSUPP.
    if (!refuseCallWith(SYS_openat, 2, O_TMPFILE & ~O_DIRECTORY, EOPNOTSUPP))
        return false;
    // Checks that the library's open really goes through the filtered call. errno is looked at
    // only if the open failed.
    const int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
    if (fd >= 0)
        ::close(fd);
    return fd < 0 && errno == EOPNOTSUPP;
}

bool refuseNamingFromDescriptors() {
    // linkat(..., flags) with AT_EMPTY_PATH in flags fails with ENOENT.
    if (!refuseCallWith(SYS_linkat, 4, AT_EMPTY_PATH, ENOENT))
        return false;
    // The target "/" always exists, so this trial can never create a link, even where the filter
    // has no effect.
    return ::linkat(STDIN_FILENO, "", AT_FDCWD, "/", AT_EMPTY_PATH) != 0 && errno == ENOENT;
}

namespace {

bool changeImmutable(const std::filesystem::path& path, bool on, std::string& whyNot) {
    // O_NONBLOCK keeps the open from waiting for a writer if the path is a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        whyNot = "cannot open " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes one bit of the flags just read, so the file's other attributes are kept.
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (!done)
        whyNot = "the immutable flag cannot be set here: " + std::string(std::strerror(errno));
    ::close(fd);
    return done;
}

} // namespace

// An immutable file cannot be deleted, so this must run before the folder that holds it is
// removed.
ImmutableFlag::~ImmutableFlag() {
    clear();
}

bool ImmutableFlag::set(const std::filesystem::path& path, std::string& whyNot) {
    clear();
    if (!changeImmutable(path, true, whyNot))
        return false;
    // Kept only after success, so that clear leaves alone a file whose flag could not be set.
    m_path = path;
    return true;
}

void ImmutableFlag::clear() {
    if (m_path.empty())
        return;
    std::string ignored;
    // A failure here is ignored and the path forgotten, so a second clear does nothing.
    changeImmutable(m_path, false, ignored);
    m_path.clear();
}

} // namespace kx::test
