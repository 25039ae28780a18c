// The start script on Linux: a small runner of ours does what the command
// interpreter would do with its two lines, without any shell, and tells
// whether the program started.

#include "common/Errors.h"
#include "platform/PlatformNative.h"
#include "platform/StartScriptCommand.h"
#include "platform/linux/Programs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kx::platform {

namespace native {

namespace {

// What the middle process of the runner reports about the program it started.
struct Report {
    enum Kind : int { Running, ExecFailed, Ended, ForkFailed };
    Kind kind = Running;
    int value = 0; // ExecFailed, ForkFailed: errno; Ended: the wait status
};

// The most of the program's output that the report carries: its last part.
constexpr std::size_t outputTail = 4096;

std::int64_t nowMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void writeWhole(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::size_t readWhole(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, bytes + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// The program's process: its input /dev/null, its output and errors into
// output, in folder. An exec that fails writes its errno to execFailure.
// Only calls that are safe between a fork and an exec.
[[noreturn]] void runProgram(const std::string& folder, const std::string& program,
                             char* const argv[], int output, int execFailure) {
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    if (output >= 0) {
        ::dup2(output, STDOUT_FILENO);
        ::dup2(output, STDERR_FILENO);
    }
    if (::chdir(folder.c_str()) == 0)
        ::execv(program.c_str(), argv);
    const int error = errno;
    writeWhole(execFailure, &error, sizeof error);
    ::_exit(127);
}

// The middle process: starts the program in a session of its own, waits for
// its exec, then until it has run for earlyEndBound or has ended, and reports
// to report. Only calls that are safe between a fork and an exec.
[[noreturn]] void superviseProgram(const std::string& folder, const std::string& program,
                                   char* const argv[], int output, int report) {
    ::setsid();
    Report result;
    int execPipe[2];
    if (::pipe2(execPipe, O_CLOEXEC) != 0) {
        result = {Report::ForkFailed, errno};
        writeWhole(report, &result, sizeof result);
        ::_exit(1);
    }
    const pid_t child = ::fork();
    if (child == 0)
        runProgram(folder, program, argv, output, execPipe[1]);
    ::close(execPipe[1]);
    if (child < 0) {
        result = {Report::ForkFailed, errno};
        writeWhole(report, &result, sizeof result);
        ::_exit(1);
    }
    int error = 0;
    const bool execFailed = readWhole(execPipe[0], &error, sizeof error) == sizeof error;
    ::close(execPipe[0]);
    int status = 0;
    bool ended = false;
    const std::int64_t deadline = nowMilliseconds() + earlyEndBound.count();
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            ended = true;
            break;
        }
        if ((done < 0 && errno != EINTR) || execFailed || nowMilliseconds() >= deadline)
            break;
        const timespec pause{0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    if (execFailed)
        result = {Report::ExecFailed, error};
    else if (ended)
        result = {Report::Ended, status};
    writeWhole(report, &result, sizeof result);
    // A program that runs on writes into a file that nobody reads any more:
    // it may not grow further (its writes then fail, and are dropped), so
    // that hours of play do not fill the memory with its output.
    if (!ended && output >= 0)
        ::fcntl(output, F_ADD_SEALS, F_SEAL_GROW);
    if (ended && output >= 0) {
        // The last part of what it wrote.
        char tail[outputTail];
        const off_t size = ::lseek(output, 0, SEEK_END);
        const off_t from = size > off_t(outputTail) ? size - off_t(outputTail) : 0;
        const ssize_t n = size > 0 ? ::pread(output, tail, std::size_t(size - from), from) : 0;
        if (n > 0)
            writeWhole(report, tail, std::size_t(n));
    }
    ::_exit(0);
}

// A file, not on any disk, for the program's output; -1 when none can be made.
int outputFile() {
    return ::memfd_create("program-output", MFD_CLOEXEC | MFD_ALLOW_SEALING);
}

} // namespace

// The file is not read again: another launcher may have replaced it since its
// writer wrote text. The program's output is its own: no file is read.
std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle /*owner*/,
                                          const std::vector<std::string>& /*outputFiles*/) {
    const auto command = parseStartScript(text);
    if (!command)
        throw StartError(scriptPath, "это не две строки файла запуска");
    // The file the command interpreter would start: the first found, looked
    // up as the check before play looks.
    const auto program = programFile(command->folder, command->program);
    if (!program)
        return ProgramEnd{
            .cause = ProgramEnd::Cause::SystemError, .program = command->program, .code = ENOENT};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(command->program.c_str()));
    for (const auto& argument : command->arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw StartError(scriptPath, std::strerror(errno));
    const int output = outputFile();
    // Two forks: the middle process watches the program's start and ends,
    // and is reaped here; the program runs in a session of its own and
    // outlives the launcher.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        superviseProgram(command->folder, *program, argv.data(), output, report[1]);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (output >= 0)
        ::close(output);
    Report result;
    std::string tail;
    if (middle < 0) {
        result = {Report::ForkFailed, forkError};
    } else {
        if (readWhole(report[0], &result, sizeof result) != sizeof result)
            result = {Report::ForkFailed, EIO}; // the middle process died
        char buffer[outputTail];
        for (std::size_t n; (n = readWhole(report[0], buffer, sizeof buffer)) > 0;)
            tail.append(buffer, n);
        int status = 0;
        while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(report[0]);

    ProgramEnd end{.cause = ProgramEnd::Cause::ExitCode, .program = *program, .output = tail};
    switch (result.kind) {
    case Report::Running:
        return std::nullopt;
    case Report::ForkFailed:
        throw StartError(scriptPath, std::strerror(result.value));
    case Report::ExecFailed:
        end.code = result.value;
        end.cause = result.value == ENOEXEC ? ProgramEnd::Cause::NotProgram
                                            : ProgramEnd::Cause::SystemError;
        return end;
    case Report::Ended:
        // Killed by a signal: its number above 128, as shells give it.
        end.code =
            WIFEXITED(result.value) ? WEXITSTATUS(result.value) : 128 + WTERMSIG(result.value);
        return end;
    }
    return std::nullopt;
}

} // namespace native

} // namespace kx::platform
