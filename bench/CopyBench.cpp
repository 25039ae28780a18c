// The copy engine against cp, side by side in one run: each round copies a
// source folder once with the engine (as the find command does: game folder,
// listing, copy) and once with `cp -r` into a fresh folder, the two taking
// turns at going first. Every timed copy starts from the same settled state
// (see settle), and the medians are compared. Once per set it also counts
// each side's system calls per file with `strace -c -f`.

#include "CopyBenchSets.h"

#include "acquire/CopyGame.h"
#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace kx::bench;

// Processor time (user and system) so far of this process or of its ended children.
double processorSeconds(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto of = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

// Starts a program found on PATH; its output goes to /dev/null when quiet.
// The process id, or -1 with errno set when it cannot be started.
pid_t start(const std::vector<std::string>& args, bool quiet) {
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (quiet) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    errno = error;
    return error == 0 ? pid : -1;
}

// Whether the process ended by itself with status 0.
bool succeeded(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Wall-clock and processor time of one copy. On a busy machine the processor
// time is the steadier of the two.
struct Taken {
    double wall;
    double processor;
};

// The find command's copy: the game folder, the listing, every file.
void engineCopy(const fs::path& source, const fs::path& appFolder) {
    fs::create_directories(appFolder / "data");
    const kx::Layout layout(appFolder.string() + "/", kx::PathStyle::Posix);
    const std::string from = source.string() + "/";
    kx::ensureGameFolder(layout, 1);
    kx::copyGame(from, kx::listSourceFiles(from), layout, 1, nullptr);
}

// Where the engine puts its copy in appFolder.
fs::path engineCopyIn(const fs::path& appFolder) {
    return appFolder / "data" / "KX1v";
}

std::vector<std::string> cpArguments(const fs::path& source, const fs::path& target) {
    return {"cp", "-r", "--", source.string() + "/.", target.string()};
}

Taken copyWithEngine(const fs::path& source, const fs::path& appFolder) {
    const double processor = processorSeconds(RUSAGE_SELF);
    const auto started = Clock::now();
    engineCopy(source, appFolder);
    return {seconds(started), processorSeconds(RUSAGE_SELF) - processor};
}

Taken copyWithCp(const fs::path& source, const fs::path& target) {
    const double processor = processorSeconds(RUSAGE_CHILDREN);
    const auto started = Clock::now();
    const pid_t pid = start(cpArguments(source, target), false);
    if (pid < 0) {
        std::perror("cp");
        std::exit(1);
    }
    const bool ok = succeeded(pid);
    const Taken taken{seconds(started), processorSeconds(RUSAGE_CHILDREN) - processor};
    if (!ok) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return taken;
}

// --- the settled state ------------------------------------------------------

// Drops the clean pages, dentries and inodes of the whole system's cache
// (root only, and only where the system allows it). What was written must
// have been synced first: dirty pages stay.
bool dropPageCache() {
    const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool dropped = ::write(fd, "3\n", 2) == 2;
    ::close(fd);
    return dropped;
}

// Reads every file of folder to its end, so that its listing, its inodes and
// its bytes are in the cache.
void readThrough(const fs::path& folder) {
    static std::unique_ptr<char[]> buffer(new char[1 << 20]);
    for (const auto& entry : fs::directory_iterator(folder)) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        while (fd >= 0 && ::read(fd, buffer.get(), 1 << 20) > 0) {
        }
        if (fd >= 0)
            ::close(fd);
    }
}

// Brings the system to the same state before every timed copy:
//  - no copy of an earlier one (they are removed) and nothing waiting to be
//    written (sync), so no copy pays for the one before;
//  - where allowed, a cache without anything of earlier copies: it is
//    dropped, then the source is read back in, so both sides read it from
//    memory; and each side copies a one-file folder (then removed), so cp's
//    program and libraries and the engine's paths are back in the cache too.
class Settler {
public:
    Settler(fs::path work, bool keepCache) : m_work(std::move(work)) {
        fs::create_directories(m_work / "primer-source");
        std::ofstream(m_work / "primer-source" / "PRIMER.DAT", std::ios::binary) << "primer";
        ::sync();
        m_drops = !keepCache && dropPageCache();
    }

    bool drops() const { return m_drops; }

    void operator()(const fs::path& source) const {
        clear();
        if (!m_drops)
            return;
        dropPageCache();
        readThrough(source);
        engineCopy(m_work / "primer-source", m_work / "primer-engine");
        if (!succeeded(start(cpArguments(m_work / "primer-source", m_work / "primer-cp"), true))) {
            std::fprintf(stderr, "cp failed\n");
            std::exit(1);
        }
        clear();
    }

private:
    void clear() const {
        for (const char* name : {"engine", "cp", "primer-engine", "primer-cp"})
            fs::remove_all(m_work / name);
        ::sync();
    }

    fs::path m_work;
    bool m_drops = false;
};

// --- system calls -----------------------------------------------------------

// How often a system call was made, and how often it failed.
struct Calls {
    double made = 0;
    double failed = 0;
};
using CallCount = std::map<std::string, Calls>;

// The calls per system call of a `strace -c` summary.
CallCount readCallSummary(const fs::path& file) {
    CallCount calls;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        // "% time  seconds  usecs/call  calls  [errors]  syscall"
        if ((words.size() == 5 || words.size() == 6) && words.back() != "total" &&
            std::isdigit(static_cast<unsigned char>(words[3][0]))) {
            calls[words.back()].made += std::atof(words[3].c_str());
            if (words.size() == 6)
                calls[words.back()].failed += std::atof(words[4].c_str());
        }
    }
    return calls;
}

// The system calls of the program args, counted by strace over all its
// threads and children; empty when strace cannot run it.
CallCount countCalls(std::vector<std::string> args, const fs::path& summary) {
    args.insert(args.begin(), {"strace", "-f", "-c", "-o", summary.string(), "--"});
    const pid_t pid = start(args, true);
    if (pid < 0 || !succeeded(pid))
        return {};
    return readCallSummary(summary);
}

// The calls per file of copying source: a copy of source less a copy of an
// empty folder, so that starting the program does not count.
CallCount callsPerFile(
    const std::function<std::vector<std::string>(const fs::path& from, const fs::path& to)>& copy,
    const fs::path& source, int files, const fs::path& work) {
    const fs::path empty = work / "empty-source";
    fs::create_directories(empty);
    auto calls = countCalls(copy(source, work / "counted"), work / "strace.txt");
    const auto startCalls = countCalls(copy(empty, work / "counted-empty"), work / "strace.txt");
    for (const char* name : {"counted", "counted-empty", "empty-source", "strace.txt"})
        fs::remove_all(work / name);
    if (calls.empty() || startCalls.empty())
        return {};
    for (const auto& [name, n] : startCalls) {
        calls[name].made -= n.made;
        calls[name].failed -= n.failed;
    }
    for (auto& [name, n] : calls) {
        n.made /= files;
        n.failed /= files;
    }
    return calls;
}

void printCalls(const DataSet& set, const fs::path& source, const fs::path& work) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const CallCount engine = callsPerFile(
        [&](const fs::path& from, const fs::path& to) {
            return std::vector<std::string>{self, "--engine-copy", from.string(), to.string()};
        },
        source, set.files, work);
    const CallCount cp = callsPerFile(cpArguments, source, set.files, work);
    if (engine.empty() || cp.empty()) {
        std::printf("system calls: not counted (strace did not run)\n");
        return;
    }
    std::map<std::string, std::pair<Calls, Calls>> rows;
    for (const auto& [name, n] : engine)
        rows[name].first = n;
    for (const auto& [name, n] : cp)
        rows[name].second = n;
    std::printf("system calls per file (strace -c -f; a copy of the set less one of an empty "
                "folder)\n");
    std::printf("%-18s %21s %21s\n", "", "engine", "cp");
    std::printf("%-18s %10s %10s %10s %10s\n", "", "made", "failed", "made", "failed");
    Calls engineTotal, cpTotal;
    const auto shown = [](const Calls& n) { return std::abs(n.made) >= 0.005; };
    for (const auto& [name, n] : rows) {
        engineTotal.made += n.first.made;
        engineTotal.failed += n.first.failed;
        cpTotal.made += n.second.made;
        cpTotal.failed += n.second.failed;
        if (shown(n.first) || shown(n.second))
            std::printf("%-18s %10.2f %10.2f %10.2f %10.2f\n", name.c_str(), n.first.made,
                        n.first.failed, n.second.made, n.second.failed);
    }
    std::printf("%-18s %10.2f %10.2f %10.2f %10.2f\n", "total", engineTotal.made,
                engineTotal.failed, cpTotal.made, cpTotal.failed);
    std::printf("RESULT copy-%s-calls engine %.2f cp %.2f\n", set.name, engineTotal.made,
                cpTotal.made);
}

// --- the run ----------------------------------------------------------------

void run(const DataSet& set, const fs::path& work, int rounds, const Settler& settle) {
    const fs::path source = work / (std::string("source-") + set.name);
    makeSource(source, set);
    std::printf("\n%s\n", set.title);
    std::printf("%-7s %21s %21s\n", "", "wall-clock ms", "processor ms");
    std::printf("%-7s %10s %10s %10s %10s\n", "round", "engine", "cp", "engine", "cp");

    const auto engineSide = [&] {
        settle(source);
        const Taken taken = copyWithEngine(source, work / "engine");
        check(engineCopyIn(work / "engine"), set, "the engine");
        return taken;
    };
    const auto cpSide = [&] {
        settle(source);
        const Taken taken = copyWithCp(source, work / "cp");
        check(work / "cp", set, "cp");
        return taken;
    };

    // One pair first to warm both up; not counted.
    engineSide();
    cpSide();

    std::vector<double> engineWall, cpWall, engineProcessor, cpProcessor;
    for (int round = 1; round <= rounds; ++round) {
        // The two take turns at going first, so that a slow stretch of the
        // machine falls on both alike.
        Taken engine{}, cp{};
        if (round % 2) {
            engine = engineSide();
            cp = cpSide();
        } else {
            cp = cpSide();
            engine = engineSide();
        }
        engineWall.push_back(engine.wall);
        cpWall.push_back(cp.wall);
        engineProcessor.push_back(engine.processor);
        cpProcessor.push_back(cp.processor);
        std::printf("%-7d %10.1f %10.1f %10.1f %10.1f\n", round, engine.wall * 1e3, cp.wall * 1e3,
                    engine.processor * 1e3, cp.processor * 1e3);
    }
    settle(source);

    std::printf("%-7s %10.1f %10.1f %10.1f %10.1f\n", "median", median(engineWall) * 1e3,
                median(cpWall) * 1e3, median(engineProcessor) * 1e3, median(cpProcessor) * 1e3);
    std::printf("%-7s %9.1f%% %9.1f%% %9.1f%% %9.1f%%\n", "spread", spreadPercent(engineWall),
                spreadPercent(cpWall), spreadPercent(engineProcessor), spreadPercent(cpProcessor));
    // The ratio is taken round by round, between two copies made one just
    // after the other, and its median is the figure: a stretch in which the
    // whole machine is slower (other work, the host) moves both copies of a
    // round alike and leaves their ratio.
    const auto wallRatios = ratiosPerRound(engineWall, cpWall);
    const auto processorRatios = ratiosPerRound(engineProcessor, cpProcessor);
    std::printf("engine/cp, median of the rounds (middle half): wall-clock %.3f (%.3f-%.3f), "
                "processor %.3f (%.3f-%.3f); goal: at most 1.05\n",
                median(wallRatios), quantile(wallRatios, 0.25), quantile(wallRatios, 0.75),
                median(processorRatios), quantile(processorRatios, 0.25),
                quantile(processorRatios, 0.75));
    // One line for tools/bench.sh.
    std::printf("RESULT copy-%s wall %.4f processor %.4f\n", set.name, median(wallRatios),
                median(processorRatios));
    printCalls(set, source, work);
    fs::remove_all(source);
}

// Keeps this process and the programs it starts on the processor it runs on
// now: cp, a new process every time, would otherwise start on either one, and
// the processors of a virtual machine need not be alike. -1 when it cannot.
int stayOnThisProcessor() {
    const int processor = ::sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    if (processor < 0)
        return -1;
    CPU_SET(processor, &one);
    return ::sched_setaffinity(0, sizeof one, &one) == 0 ? processor : -1;
}

double loadAverage() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

} // namespace

int main(int argc, char** argv) {
    // One engine copy of a source folder into an application folder, alone
    // in a process of its own, for strace.
    if (argc == 4 && std::strcmp(argv[1], "--engine-copy") == 0) {
        engineCopy(argv[2], argv[3]);
        return 0;
    }

    CopyOptions options{15};
    bool keepCache = false;
    for (int i = 1; i < argc; ++i) {
        if (options.take(i, argc, argv))
            continue;
        if (std::strcmp(argv[i], "--keep-cache") == 0) {
            keepCache = true;
            continue;
        }
        std::fprintf(stderr,
                     "usage: %s [--rounds N] [--dir FOLDER] [--set large|small] [--keep-cache]\n",
                     argv[0]);
        return 2;
    }
    const int rounds = options.rounds;
    const fs::path parent = options.parent;
    const std::string only = options.only;
    std::string pattern = (parent / "kx-bench-copy-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return 1;
    }
    const fs::path work = pattern;
    const int processor = stayOnThisProcessor();
    std::printf("kx_bench_copy: %d rounds in %s (load average %.2f), ", rounds, work.c_str(),
                loadAverage());
    if (processor >= 0)
        std::printf("both sides on processor %d\n", processor);
    else
        std::printf("on any processor\n");
    const Settler settle(work, keepCache);
    std::printf("before each timed copy: copies removed, sync, %s\n",
                settle.drops() ? "page cache dropped (/proc/sys/vm/drop_caches), source read "
                                 "back in, cp and engine primed on a one-file folder"
                : keepCache    ? "page cache kept (--keep-cache); the source stays in it"
                               : "page cache kept (it cannot be dropped here: not root, or "
                                 "not allowed); the source stays in it");

    for (const auto& set : copySets)
        if (only.empty() || only == set.name)
            run(set, work, rounds, settle);
    const double load = loadAverage();
    std::printf("\nload average at the end %.2f\n", load);
    if (load >= static_cast<double>(::sysconf(_SC_NPROCESSORS_ONLN)))
        std::printf("the machine was busy with other work: the figures above may not repeat\n");
    fs::remove_all(work);
    return 0;
}
