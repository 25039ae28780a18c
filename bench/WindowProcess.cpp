/*
 * Starts a window program with a probe library preloaded and the write end of a pipe as its
 * descriptor 3, then reads from that pipe the one line that reports the first poll. The
 * constructor notes the monotonic time just before the start, and waitForFirstPoll subtracts it
 * from the time in the report. Processor time and peak memory come from the system by process id,
 * so they are read while the object lives. A step that fails ends the whole benchmark through
 * fail; otherwise the destructor ends the program.
 */
#include "WindowProcess.h"

#include "FirstPollReport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace kx::bench {

WindowPrograms builtWindowPrograms() {
    return {KX_BENCH_LAUNCHER, KX_BENCH_BARE_WINDOW, KX_BENCH_PROBE};
}

double monotonicSeconds() {
    return static_cast<double>(nanoseconds(CLOCK_MONOTONIC)) / 1e9;
}

// Sorts its own copy, so the caller's list keeps its order. With an even count the two middle
// values are averaged: 4, 1, 3, 2 gives (2 + 3) / 2 = 2.5.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

// The report descriptor in the started program.
constexpr int ReportFd = 3;

// A file that cannot be opened reads as an empty string; callers find out by missing the text they
// look for.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

WindowProcess::WindowProcess(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& probe, const std::string& logFile)
    : m_program(program), m_logFile(logFile) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe");
    // The write end must not already be ReportFd, or dup2 would keep it
    // closing on exec.
    const int writeEnd = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    m_report = ends[0];

    // The environment of this program, with the probe preloaded and the
    // report descriptor named.
    std::vector<std::string> variables;
    std::string preload = "LD_PRELOAD=" + probe;
    // An inherited LD_PRELOAD is kept behind the probe: "LD_PRELOAD=a.so" adds ":a.so", the 11
    // being the length of the name with its equals sign. An inherited report variable is dropped,
    // so the one added below is the only one.
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        if (variable.rfind("LD_PRELOAD=", 0) == 0)
            preload.append(":").append(variable, 11);
        else if (variable.rfind(std::string(ReportFdVariable) + "=", 0) != 0)
            variables.push_back(variable);
    }
    variables.push_back(preload);
    variables.push_back(std::string(ReportFdVariable) + "=" + std::to_string(ReportFd));
    // These pointers lead into the strings of variables, which must not grow or change from here
    // until the program is started.
    std::vector<char*> envp;
    for (auto& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must follow the opening of descriptor 1, so that errors and normal output share one file
    // position in the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The copy made by dup2 stays open across exec while writeEnd closes. This process closes its
    // own writeEnd after the start, or the read end would never report that the program has gone.
    posix_spawn_file_actions_adddup2(&actions, writeEnd, ReportFd);
    std::vector<std::string> words{m_program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // Taken after all preparation, so that only the start itself is measured.
    m_started = nanoseconds(CLOCK_MONOTONIC);
    const int error =
        ::posix_spawn(&m_pid, m_program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(writeEnd);
    // posix_spawn returns its error instead of setting errno, which fail prints.
    if (error != 0) {
        errno = error;
        m_pid = -1;
        fail("cannot start");
    }
}

// Waiting after the signal reaps the program, so it no longer runs when the next one is measured.
WindowProcess::~WindowProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    if (m_report >= 0)
        ::close(m_report);
}

void WindowProcess::fail(const std::string& why) const {
    std::fprintf(stderr, "%s: %s (%s)\n", m_program.c_str(), why.c_str(), std::strerror(errno));
    const std::string log = readAll(m_logFile);
    if (!log.empty())
        std::fprintf(stderr, "its output:\n%s\n", log.c_str());
    // std::exit does not destroy local objects, so the destructor would not end the program.
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    std::exit(1);
}

FirstPoll WindowProcess::waitForFirstPoll(double timeoutSeconds) {
    const double deadline = monotonicSeconds() + timeoutSeconds;
    std::string received;
    for (;;) {
        const std::size_t end = received.find('\n');
        if (end != std::string::npos) {
            std::istringstream line(received.substr(0, end));
            std::string word;
            long long at = 0, processor = 0;
            if (!(line >> word >> at >> processor) || word != FirstPollWord)
                fail("unexpected report \"" + received.substr(0, end) + "\"");
            return {static_cast<double>(at - m_started) / 1e9,
                    static_cast<double>(processor) / 1e9};
        }
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            fail("no first poll reported");
        pollfd wait{m_report, POLLIN, 0};
        // Adding one rounds up: 0.4 ms left waits 1 ms instead of spinning with a timeout of zero.
        if (::poll(&wait, 1, static_cast<int>(left * 1000) + 1) < 0 && errno != EINTR)
            fail("poll");
        // Time ran out or a signal came; the loop checks the deadline again.
        if (wait.revents == 0)
            continue;
        char buffer[256];
        // A read may bring only part of the line, so the pieces gather in received until a newline
        // is there.
        const ssize_t n = ::read(m_report, buffer, sizeof buffer);
        if (n == 0)
            fail("ended before its first poll");
        if (n > 0)
            received.append(buffer, static_cast<std::size_t>(n));
    }
}

double WindowProcess::statProcessorSeconds() const {
    const std::string stat = readAll("/proc/" + std::to_string(m_pid) + "/stat");
    // The fields after the command name, which stands in parentheses and may
    // hold blanks: field 3 is the state, 14 utime, 15 stime.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        fail("cannot read /proc stat");
    // Skips the parenthesis and the blank after it, so the first word read is field 3.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int number = 3; number <= 15 && (fields >> field); ++number) {
        if (number == 14)
            utime = std::stoull(field);
        if (number == 15)
            stime = std::stoull(field);
    }
    // At 100 ticks a second, utime 7 and stime 3 give 0.1 s.
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

double WindowProcess::clockProcessorSeconds() const {
    clockid_t clock{};
    if (::clock_getcpuclockid(m_pid, &clock) != 0)
        fail("no processor clock");
    return static_cast<double>(nanoseconds(clock)) / 1e9;
}

long WindowProcess::peakResidentKiB() const {
    std::istringstream status(readAll("/proc/" + std::to_string(m_pid) + "/status"));
    // atol skips the blanks and stops at the unit: "VmHWM:   20480 kB" gives 20480.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    fail("no VmHWM");
}

} // namespace kx::bench
