// The play command's file work against a lower bound, side by side in one run.
//
// The command (preparePlay for game 1, everything before the hand-over to the
// system) reads the game's DOSBox configuration of 300 lines, rewrites its
// launch lines, writes the start script and sets the sound-driver line of the
// interpreter configuration. The lower bound writes the same three files with
// the same bytes and the same durability, and nothing else: for each file its
// ready-made bytes go to a temporary file in the same folder with plain
// write() calls, fsync(), close() and rename() over the target, as
// writeTextFile does. It reads nothing, checks nothing and builds no text.
// Each round runs both once, the two taking turns at going first; the medians
// of wall-clock and processor time are compared.

#include "catalogue/GameTable.h"
#include "catalogue/Paths.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int Game = 1;
constexpr int ConfigLines = 300;

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The shipped configuration of the game with comment lines added above its
// "[autoexec]" section, so that it has ConfigLines lines.
std::string configOfSize() {
    const fs::path shipped =
        fs::path(KX_SHIPPED_DATA_DIR) / "_dosbox" / (std::string(kx::GameDir[Game]) + ".conf");
    std::vector<std::string> lines;
    std::istringstream in(readBytes(shipped));
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    const auto section = std::find(lines.begin(), lines.end(), "[autoexec]");
    if (section == lines.end() || lines.size() > static_cast<std::size_t>(ConfigLines)) {
        std::fprintf(stderr, "unexpected shipped configuration %s\n", shipped.c_str());
        std::exit(1);
    }
    std::vector<std::string> extra;
    for (std::size_t i = lines.size(); i < static_cast<std::size_t>(ConfigLines); ++i)
        extra.push_back("# note " + std::to_string(i) + ": settings kept as the game shipped them");
    lines.insert(section, extra.begin(), extra.end());
    std::string bytes;
    for (const auto& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// The game's interpreter configuration as a game ships it.
const char* const InterpreterText = " videoDrv  = VGA320.DRV\r\n"
                                    " soundDrv  = ADL.DRV\r\n"
                                    " audioDrv  = NONE\r\n"
                                    " joyDrv    = NO\r\n"
                                    " mouseDrv  = STD.DRV\r\n"
                                    " memoryDrv = NONE\r\n"
                                    " minMemory = 1600k\r\n"
                                    " language  = 1\r\n"
                                    " \r\n"
                                    " resMap=\\\r\n"
                                    " patchDir=\\\r\n";

// A program folder with the game's DOSBox configuration and interpreter
// configuration.
kx::Layout makeProgramFolder(const fs::path& folder) {
    fs::create_directories(folder / "data" / "_dosbox");
    fs::create_directories(folder / "data" / kx::GameDir[Game]);
    const kx::Layout layout(folder.string() + "/", kx::PathStyle::Posix);
    writeBytes(layout.dosboxConfig(Game), configOfSize());
    writeBytes(layout.interpreterConfig(Game), InterpreterText);
    return layout;
}

// The three files the command writes, with their bytes.
struct File {
    std::string path;
    std::string bytes;
};

std::vector<File> filesOf(const kx::Layout& layout) {
    std::vector<File> files;
    for (const auto& path :
         {layout.dosboxConfig(Game), layout.startScript(), layout.interpreterConfig(Game)})
        files.push_back({path, readBytes(path)});
    return files;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

// The lower bound: each file to a temporary file, fsync, rename.
void writeBound(const std::vector<File>& files, const std::vector<std::string>& temporaries) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        const File& file = files[i];
        const int fd =
            ::open(temporaries[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            fail(temporaries[i]);
        const char* data = file.bytes.data();
        std::size_t left = file.bytes.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, data, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(temporaries[i]);
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        if (::fsync(fd) != 0 || ::close(fd) != 0 ||
            ::rename(temporaries[i].c_str(), file.path.c_str()) != 0)
            fail(file.path);
    }
}

double processorNow() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Taken {
    double wall;
    double processor;
};

template <class Work> Taken timed(Work&& work) {
    const double processor = processorNow();
    const auto start = Clock::now();
    work();
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            processorNow() - processor};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void checkSame(const std::vector<File>& a, const std::vector<File>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
        if (readBytes(a[i].path) != readBytes(b[i].path)) {
            std::fprintf(stderr, "the command and the bound wrote different %s\n",
                         fs::path(a[i].path).filename().c_str());
            std::exit(1);
        }
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 301;
    bool verbose = false;
    fs::path parent = fs::temp_directory_path();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--dir" && i + 1 < argc)
            parent = argv[++i];
        else if (arg == "--verbose")
            verbose = true;
        else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--dir FOLDER] [--verbose]\n", argv[0]);
            return 2;
        }
    }
    std::string pattern = (parent / "kx-bench-play-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        fail(pattern);
    const fs::path work = pattern;
    std::printf("kx_bench_play: game %d, DOSBox configuration of %d lines, %d rounds in %s\n", Game,
                ConfigLines, rounds, work.c_str());

    // The command and the bound each get a program folder of their own on
    // the same file system. The command's first start brings its files into
    // the state of every later start; the bound then writes those bytes.
    const kx::Layout command = makeProgramFolder(work / "command");
    const kx::Layout bound = makeProgramFolder(work / "bound");
    kx::preparePlay(command, Game);
    std::vector<File> boundFiles = filesOf(command);
    std::vector<std::string> temporaries;
    const std::string commandFolder = (work / "command").string();
    for (auto& file : boundFiles) {
        file.path.replace(0, commandFolder.size(), (work / "bound").string());
        temporaries.push_back(file.path + std::string(kx::platform::temporarySuffix));
    }
    std::printf("files: %zu + %zu + %zu bytes\n", boundFiles[0].bytes.size(),
                boundFiles[1].bytes.size(), boundFiles[2].bytes.size());

    // Warming up, not counted.
    for (int i = 0; i < 10; ++i) {
        kx::preparePlay(command, Game);
        writeBound(boundFiles, temporaries);
    }
    checkSame(filesOf(command), boundFiles);

    std::vector<double> commandWall, boundWall, commandProcessor, boundProcessor;
    for (int round = 1; round <= rounds; ++round) {
        Taken a{}, b{};
        const auto runCommand = [&] { a = timed([&] { kx::preparePlay(command, Game); }); };
        const auto runBound = [&] { b = timed([&] { writeBound(boundFiles, temporaries); }); };
        if (round % 2) {
            runCommand();
            runBound();
        } else {
            runBound();
            runCommand();
        }
        commandWall.push_back(a.wall);
        boundWall.push_back(b.wall);
        commandProcessor.push_back(a.processor);
        boundProcessor.push_back(b.processor);
        if (verbose)
            std::printf("%5d %9.1f %9.1f %9.1f %9.1f\n", round, a.wall * 1e6, b.wall * 1e6,
                        a.processor * 1e6, b.processor * 1e6);
    }
    checkSame(filesOf(command), boundFiles);

    const double cw = median(commandWall), bw = median(boundWall);
    const double cp = median(commandProcessor), bp = median(boundProcessor);
    std::printf("%-8s %21s %21s\n", "", "wall-clock us", "processor us");
    std::printf("%-8s %10s %10s %10s %10s\n", "", "command", "bound", "command", "bound");
    std::printf("%-8s %10.1f %10.1f %10.1f %10.1f\n", "median", cw * 1e6, bw * 1e6, cp * 1e6,
                bp * 1e6);
    std::printf("command/bound: wall-clock %.3f, processor %.3f (goal: at most 1.50)\n", cw / bw,
                cp / bp);
    // One line for tools/bench.sh.
    std::printf("RESULT play wall %.4f processor %.4f\n", cw / bw, cp / bp);
    fs::remove_all(work);
    return 0;
}
