#pragma once

// A window program started for measurement: the launcher or the bare window,
// with the first-poll probe loaded and the report descriptor open, its output
// going to a log file. Linux only: it reads /proc.

#include <string>
#include <sys/types.h>
#include <vector>

namespace kx::bench {

// The programs under measurement, as built next to the benchmarks.
struct WindowPrograms {
    std::string launcher;
    std::string bareWindow;
    std::string probe;
};
WindowPrograms builtWindowPrograms();

// What a program's report line says about its first completed poll.
struct FirstPoll {
    double startSeconds;     // from just before the program was started
    double processorSeconds; // of the whole process until then
};

class WindowProcess {
public:
    // Starts program with arguments and probe preloaded; output goes to logFile.
    WindowProcess(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& probe, const std::string& logFile);
    ~WindowProcess(); // ends the program
    WindowProcess(const WindowProcess&) = delete;
    WindowProcess& operator=(const WindowProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Waits for the report of the first poll; exits the benchmark with the
    // program's log when it does not come within timeoutSeconds.
    FirstPoll waitForFirstPoll(double timeoutSeconds);

    // utime + stime from /proc/<pid>/stat, in seconds (clock-tick steps).
    double statProcessorSeconds() const;
    // The process's processor clock (all its threads, in nanosecond steps).
    double clockProcessorSeconds() const;
    // VmHWM from /proc/<pid>/status: the peak resident memory, in KiB.
    long peakResidentKiB() const;

private:
    [[noreturn]] void fail(const std::string& why) const;

    std::string m_program;
    std::string m_logFile;
    pid_t m_pid = -1;
    int m_report = -1; // read end of the report pipe
    long long m_started = 0;
};

// Seconds on the monotonic clock.
double monotonicSeconds();

// Median of a non-empty list.
double median(std::vector<double> values);

} // namespace kx::bench
