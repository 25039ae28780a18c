#pragma once

// The line a window program under measurement writes at its first completed
// poll: "kx-bench-first-poll <monotonic ns> <process processor ns>", to the
// descriptor named by KX_BENCH_REPORT_FD. The window benchmarks read it
// (WindowProcess); the probe loaded into the launcher and the bare window
// write it, once.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace kx::bench {

inline constexpr const char* FirstPollWord = "kx-bench-first-poll";
inline constexpr const char* ReportFdVariable = "KX_BENCH_REPORT_FD";

inline long long nanoseconds(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

inline void reportFirstPoll() {
    const long long now = nanoseconds(CLOCK_MONOTONIC);
    const long long processor = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const char* fd = std::getenv(ReportFdVariable);
    if (!fd)
        return;
    char line[96];
    const int size =
        std::snprintf(line, sizeof line, "%s %lld %lld\n", FirstPollWord, now, processor);
    if (size > 0)
        (void)!::write(std::atoi(fd), line, static_cast<std::size_t>(size));
}

} // namespace kx::bench
