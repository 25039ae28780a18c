// The play command and a copy on a full disk: for every amount of free space
// from none to enough, the command either completes or stops with the
// system's text, every file it writes holds its old or its new content, and
// no temporary file is left.
//
// The disk is a small tmpfs mounted in a mount namespace of a child process
// where the machine allows that (root with CAP_SYS_ADMIN); elsewhere a file
// size limit (RLIMIT_FSIZE) stands in for it, under which a write past the
// limit fails with EFBIG, for root too.

#include "ChildProcess.h"
#include "Restrictions.h"
#include "Scenario.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <memory>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::ChildEnd;
using test::errorTextOf;
using test::Outcome;
using test::Scenario;

constexpr std::size_t KiB = 1024;
constexpr std::size_t page = 4 * KiB;

// Mounts a tmpfs of size bytes at folder, seen by this process alone.
bool mountSmallDisk(const fs::path& folder, std::size_t size) {
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("kx-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                   ("size=" + std::to_string(size) + ",mode=0755").c_str()) == 0;
}

std::size_t freeSpace(const fs::path& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0)
        return 0;
    return st.f_bavail * st.f_frsize;
}

// A file that takes all of the disk's space but `free` bytes.
class Filler {
public:
    Filler(const fs::path& disk, std::size_t free) : m_path(disk / "filler") {
        const std::size_t available = freeSpace(disk);
        if (available > free) {
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            EXPECT_GE(fd, 0);
            EXPECT_EQ(::fallocate(fd, 0, 0, static_cast<off_t>(available - free)), 0);
            ::close(fd);
        }
        EXPECT_EQ(freeSpace(disk), free);
    }
    ~Filler() { fs::remove(m_path); }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

private:
    fs::path m_path;
};

// Files may grow to `bytes` at most while the guard lives.
class SizeLimit {
public:
    explicit SizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~SizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    SizeLimit(const SizeLimit&) = delete;
    SizeLimit& operator=(const SizeLimit&) = delete;

private:
    rlimit m_old{};
};

struct Command {
    std::unique_ptr<Scenario> scenario;
    std::string text;              // the error's text when the disk is full
    bool namesFile;                // the file it stopped at on the next line (a copy)
    std::set<std::size_t> stopsAt; // the written files that can fail first on the tmpfs
    std::size_t step;              // of free space, or of the size limit
};

// Runs the command with more and more room, from none until it completes.
// Returns the positions in writing order of the files at which it stopped.
std::set<std::size_t> runWithGrowingRoom(const Command& command, const fs::path& disk, bool tmpfs) {
    const Scenario& s = *command.scenario;
    std::set<std::size_t> stops;
    for (std::size_t room = 0; room <= 16 * 1024 * KiB; room += command.step) {
        SCOPED_TRACE(s.name() + (tmpfs ? " with free space " : " with files limited to ") +
                     std::to_string(room));
        s.arrange();
        std::string error;
        if (tmpfs) {
            Filler filler(disk, room);
            error = errorTextOf([&] { s.run(); });
        } else {
            SizeLimit limit(room);
            error = errorTextOf([&] { s.run(); });
        }
        const Outcome outcome = s.examine();
        if (!outcome.faults.empty() || !outcome.leftovers.empty()) {
            EXPECT_EQ(outcome.faults, std::vector<std::string>{});
            EXPECT_EQ(outcome.leftovers, std::vector<std::string>{});
            return stops;
        }
        if (error.empty()) {
            EXPECT_EQ(outcome.done, s.written().size());
            return stops;
        }
        EXPECT_EQ(error, command.namesFile && outcome.done < s.written().size()
                             ? command.text + "\n" + s.written()[outcome.done].path.string()
                             : command.text);
        stops.insert(outcome.done);
    }
    ADD_FAILURE() << s.name() << " never completed";
    return stops;
}

TEST(FullDisk, CommandsStopWithTheSystemsTextAndKeepTheOldFiles) {
    test::TempDir tmp{"kx-full-disk"};
    const fs::path disk = tmp.path() / "disk";
    fs::create_directories(disk);

    const ChildEnd end = test::runInChild([&] {
        const bool tmpfs = mountSmallDisk(disk, 12 * 1024 * KiB);
        std::signal(SIGXFSZ, SIG_IGN);
        std::cout << (tmpfs ? "[ disk     ] a tmpfs of 12 MiB\n"
                            : "[ disk     ] no tmpfs here: a file size limit instead\n");
        const std::string copyText = tmpfs ? "I/O error 28" : "I/O error 27"; // ENOSPC, EFBIG

        // On the tmpfs the start script never fails first: once the new
        // configuration fits, the space its old version gives back takes the
        // script. Nor does game 6's interpreter configuration, a single page.
        Command commands[] = {
            {test::playScenario(disk / "play1", 1), "Stream write error", false, {0, 2}, page},
            {test::playScenario(disk / "play4", 4), "Stream write error", false, {0, 2}, page},
            {test::playScenario(disk / "play6", 6), "Stream write error", false, {0}, page},
            {test::copyScenario(disk / "copy", tmp.path() / "source"),
             copyText,
             true,
             {0, 1, 2, 3, 4},
             32 * KiB},
        };
        for (const Command& command : commands) {
            const auto stops = runWithGrowingRoom(command, disk, tmpfs);
            if (tmpfs)
                EXPECT_EQ(stops, command.stopsAt) << command.scenario->name();
            else
                EXPECT_FALSE(stops.empty()) << command.scenario->name();
        }
    });
    EXPECT_EQ(end, ChildEnd::Passed);
}

} // namespace
} // namespace kx
