// Processor time of the launcher sitting idle with its window, against a bare
// Qt window, side by side: both are started together, and once both have made
// their first poll and settled, each one's processor time (utime + stime from
// /proc/<pid>/stat) is read at the start and at the end of the same stretch
// of wall-clock time: 60 seconds, or KX_BENCH_IDLE_SECONDS. What the
// launcher uses beyond the bare window, as a share of one core, is what its
// polling costs. Needs a display: run it under Xvfb (tools/bench.sh does).

#include "WindowProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kx::bench::WindowProcess;

struct Reading {
    double wall, stat, clock;
};

Reading read(const WindowProcess& process) {
    return {kx::bench::monotonicSeconds(), process.statProcessorSeconds(),
            process.clockProcessorSeconds()};
}

// Percent of one core between two readings: by /proc/<pid>/stat, and by the
// process's processor clock.
struct Share {
    double stat, clock;
};

Share share(const Reading& from, const Reading& to) {
    const double wall = to.wall - from.wall;
    return {(to.stat - from.stat) / wall * 100, (to.clock - from.clock) / wall * 100};
}

void sleepSeconds(double seconds) {
    const double until = kx::bench::monotonicSeconds() + seconds;
    for (double left = seconds; left > 0; left = until - kx::bench::monotonicSeconds())
        ::usleep(static_cast<useconds_t>(std::min(left, 1.0) * 1e6));
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 60;
    if (const char* given = std::getenv("KX_BENCH_IDLE_SECONDS"))
        seconds = std::max(1.0, std::atof(given));
    if (argc > 1) {
        std::fprintf(stderr, "usage: [KX_BENCH_IDLE_SECONDS=60] %s\n", argv[0]);
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "%s needs a display; run it under xvfb-run -a\n", argv[0]);
        return 2;
    }
    const kx::bench::WindowPrograms programs = kx::bench::builtWindowPrograms();
    const fs::path logs = fs::temp_directory_path();
    const std::string tag = std::to_string(::getpid());
    const std::string launcherLog = (logs / ("kx-bench-idle-launcher-" + tag + ".log")).string();
    const std::string bareLog = (logs / ("kx-bench-idle-bare-" + tag + ".log")).string();
    std::printf("kx_bench_idle: %.0f s, launcher %s\n", seconds, programs.launcher.c_str());

    {
        WindowProcess launcher(programs.launcher, {}, programs.probe, launcherLog);
        WindowProcess bare(programs.bareWindow, {}, programs.probe, bareLog);
        launcher.waitForFirstPoll(60);
        bare.waitForFirstPoll(60);
        sleepSeconds(2); // painting and the rest of start-up settle
        const Reading launcherFrom = read(launcher), bareFrom = read(bare);
        sleepSeconds(seconds);
        const Reading launcherTo = read(launcher), bareTo = read(bare);
        const Share l = share(launcherFrom, launcherTo), b = share(bareFrom, bareTo);
        std::printf("%-10s %12s %16s\n", "", "% of a core", "(process clock)");
        std::printf("%-10s %12.4f %16.4f\n", "launcher", l.stat, l.clock);
        std::printf("%-10s %12.4f %16.4f\n", "bare", b.stat, b.clock);
        std::printf("%-10s %12.4f %16.4f\n", "added", l.stat - b.stat, l.clock - b.clock);
        std::printf("added by the launcher: %.4f%% of one core (goal: at most 0.1)\n",
                    l.stat - b.stat);
        std::printf("RESULT idle added %.4f clock %.4f\n", l.stat - b.stat, l.clock - b.clock);
    }
    fs::remove(launcherLog);
    fs::remove(bareLog);
    return 0;
}
