/*
 * Runs a test body in a forked copy of the test program and carries the outcome back as an exit
 * code: 0 for passed, 77 for skipped, and any other code or death by a signal for failed.
 */
#include "ChildChecks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::test {

namespace {
constexpr int skippedCode = 77;
}

void PrintTo(ChildEnd end, std::ostream* os) {
    *os << (end == ChildEnd::Passed ? "passed" : end == ChildEnd::Failed ? "failed" : "skipped");
}

ChildEnd runInChild(const std::function<void()>& body) {
    // Text still buffered at the fork would be copied into the child and printed twice.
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
        // _exit flushes no stdio buffers, so buffered failure messages would be lost without this.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return ChildEnd::Passed;
    if (WIFEXITED(status) && WEXITSTATUS(status) == skippedCode)
        return ChildEnd::Skipped;
    return ChildEnd::Failed;
}

// A failure recorded before the skip wins: the child exits with 1 and runInChild returns Failed.
void skipChild(const std::string& why) {
    std::printf("[  SKIPPED ] %s\n", why.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(::testing::Test::HasFailure() ? 1 : skippedCode);
}

} // namespace kx::test
