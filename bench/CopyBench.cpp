// The copy engine against cp, side by side in one run: each round copies a
// freshly made source folder once with the engine (as the find command does:
// game folder, listing, copy) and once with `cp -r` into a fresh folder, the
// two taking turns at going first, and the medians are compared.

#include "acquire/CopyGame.h"
#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct DataSet {
    const char* title;
    const char* folder;
    int files;
    std::uint64_t bytes; // in all
};

// Bytes that no file system can compress or share.
std::string noise(std::size_t size, std::uint64_t& state) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        std::memcpy(&bytes[i], &state, std::min<std::size_t>(8, size - i));
    }
    return bytes;
}

void makeSource(const fs::path& folder, const DataSet& set) {
    fs::create_directories(folder);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    const std::uint64_t each = set.bytes / static_cast<std::uint64_t>(set.files);
    const std::uint64_t extra = set.bytes % static_cast<std::uint64_t>(set.files);
    for (int i = 0; i < set.files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "FILE%04d.DAT", i);
        const std::size_t size = each + (static_cast<std::uint64_t>(i) < extra ? 1 : 0);
        std::ofstream(folder / name, std::ios::binary) << noise(size, state);
    }
}

std::uint64_t totalBytes(const fs::path& folder, int& files) {
    std::uint64_t bytes = 0;
    files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        bytes += entry.file_size();
        ++files;
    }
    return bytes;
}

void check(const fs::path& folder, const DataSet& set, const char* who) {
    int files = 0;
    const std::uint64_t bytes = totalBytes(folder, files);
    if (files != set.files || bytes != set.bytes) {
        std::fprintf(stderr, "%s copied %d files, %llu bytes\n", who, files,
                     static_cast<unsigned long long>(bytes));
        std::exit(1);
    }
}

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time (user and system) so far of this process or of its ended children.
double processorSeconds(int who) {
    struct rusage usage {};
    ::getrusage(who, &usage);
    const auto of = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return of(usage.ru_utime) + of(usage.ru_stime);
}

// Wall-clock and processor time of one copy. On a busy machine the processor
// time is the steadier of the two.
struct Taken {
    double wall;
    double processor;
};

// The find command's copy: the game folder, the listing, every file.
Taken copyWithEngine(const fs::path& source, const fs::path& appFolder) {
    fs::create_directories(appFolder / "data");
    const kx::Layout layout(appFolder.string() + "/", kx::PathStyle::Posix);
    const std::string from = source.string() + "/";
    const double processor = processorSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    kx::ensureGameFolder(layout, 1);
    kx::copyGame(from, kx::listSourceFiles(from), layout, 1, nullptr);
    return {seconds(start), processorSeconds(RUSAGE_SELF) - processor};
}

Taken copyWithCp(const fs::path& source, const fs::path& target) {
    const std::string from = source.string() + "/.";
    const std::string to = target.string();
    char* argv[] = {const_cast<char*>("cp"),       const_cast<char*>("-r"),
                    const_cast<char*>("--"),       const_cast<char*>(from.c_str()),
                    const_cast<char*>(to.c_str()), nullptr};
    const double processor = processorSeconds(RUSAGE_CHILDREN);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0) {
        std::perror("cp");
        std::exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Taken taken{seconds(start), processorSeconds(RUSAGE_CHILDREN) - processor};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return taken;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Removes the copies of the last round and lets the system write back what is
// still pending, so that no round pays for the one before.
void settle(const fs::path& work) {
    for (const char* name : {"engine", "cp"})
        fs::remove_all(work / name);
    ::sync();
}

void run(const DataSet& set, const fs::path& work, int rounds) {
    const fs::path source = work / set.folder;
    makeSource(source, set);
    ::sync();
    std::printf("\n%s\n", set.title);
    std::printf("%-7s %21s %21s\n", "", "wall-clock ms", "processor ms");
    std::printf("%-7s %9s %9s %9s %9s\n", "round", "engine", "cp", "engine", "cp");

    // One pair first to warm both up; not counted.
    copyWithEngine(source, work / "engine");
    copyWithCp(source, work / "cp");
    settle(work);

    std::vector<double> engineWall, cpWall, engineProcessor, cpProcessor;
    for (int round = 1; round <= rounds; ++round) {
        // The two take turns at going first, so that neither always meets
        // the system just after the settling.
        Taken engine{}, cp{};
        if (round % 2) {
            engine = copyWithEngine(source, work / "engine");
            cp = copyWithCp(source, work / "cp");
        } else {
            cp = copyWithCp(source, work / "cp");
            engine = copyWithEngine(source, work / "engine");
        }
        check(work / "engine" / "data" / "KX1v", set, "the engine");
        check(work / "cp", set, "cp");
        settle(work);
        engineWall.push_back(engine.wall);
        cpWall.push_back(cp.wall);
        engineProcessor.push_back(engine.processor);
        cpProcessor.push_back(cp.processor);
        std::printf("%-7d %9.1f %9.1f %9.1f %9.1f\n", round, engine.wall * 1e3, cp.wall * 1e3,
                    engine.processor * 1e3, cp.processor * 1e3);
    }
    const double ew = median(engineWall), cw = median(cpWall);
    const double ep = median(engineProcessor), cpp = median(cpProcessor);
    std::printf("%-7s %9.1f %9.1f %9.1f %9.1f\n", "median", ew * 1e3, cw * 1e3, ep * 1e3,
                cpp * 1e3);
    std::printf("engine/cp: wall-clock %.3f, processor %.3f (goal: at most 1.10)\n", ew / cw,
                ep / cpp);
    fs::remove_all(source);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 9;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--dir FOLDER]\n", argv[0]);
            return 2;
        }
    }
    std::string pattern = (parent / "kx-bench-copy-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return 1;
    }
    const fs::path work = pattern;
    std::printf("kx_bench_copy: %d rounds in %s\n", rounds, work.c_str());

    const DataSet sets[] = {
        {"200 files, 64 MiB in all", "source-large", 200, 64ull << 20},
        {"5000 files of 4 KiB", "source-small", 5000, 5000ull * 4096},
    };
    for (const auto& set : sets)
        run(set, work, rounds);
    fs::remove_all(work);
    return 0;
}
