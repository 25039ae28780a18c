// Two launchers on one program folder (two players on a shared folder, or a
// double start): every write has a temporary file of its own, so two plays
// at the same moment never mix their files, a reader of the start script only
// ever sees one whole script, each play starts its own game, the cleanup at
// start-up leaves the temporary files of running writers alone, and a long
// file name copies again and again.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "catalogue/Leftovers.h"
#include "common/Errors.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// What the processes of one test share: a barrier that starts each round of
// the two players at the same moment, and their counts.
struct Shared {
    pthread_barrier_t round;
    std::atomic<int> playersDone{0};
    std::atomic<long> failedPlays{0};
    std::atomic<long> reads{0};
    std::atomic<long> badReads{0};
    std::atomic<long> cleanups{0};
    char firstFault[1024] = {};
    std::atomic<bool> faultNoted{false};

    void note(const std::string& fault) {
        if (!faultNoted.exchange(true))
            std::snprintf(firstFault, sizeof firstFault, "%s", fault.c_str());
    }
};

// A Shared in memory that the forked processes of a test see as one.
class SharedMapping {
public:
    SharedMapping() {
        void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("no shared memory");
        m_shared = new (memory) Shared;
        pthread_barrierattr_t attributes;
        ::pthread_barrierattr_init(&attributes);
        ::pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        if (::pthread_barrier_init(&m_shared->round, &attributes, 2) != 0)
            throw std::runtime_error("no shared barrier");
    }
    ~SharedMapping() {
        ::pthread_barrier_destroy(&m_shared->round);
        ::munmap(m_shared, sizeof(Shared));
    }
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    Shared* operator->() const { return m_shared; }
    Shared& operator*() const { return *m_shared; }

private:
    Shared* m_shared = nullptr;
};

// One of the two players: plays game rounds times, each round at the moment
// the other player starts its own, and hands each prepared play to then.
void playRounds(Shared& shared, const Layout& layout, int game, int rounds,
                const std::function<void(const PlayPreparation&)>& then = {}) {
    for (int round = 0; round < rounds; ++round) {
        ::pthread_barrier_wait(&shared.round);
        try {
            const auto result = preparePlay(layout, game);
            if (result.message)
                throw Error(*result.message);
            if (then)
                then(result);
        } catch (const Error& e) {
            ++shared.failedPlays;
            shared.note("game " + std::to_string(game) + ", round " + std::to_string(round) + ": " +
                        e.what());
        }
    }
    ++shared.playersDone;
}

template <class Body> pid_t startProcess(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    return child;
}

TEST(TwoLaunchersOnOneFolder, OverlappingPlaysNeverMixTheStartScript) {
    constexpr int rounds = 1000;
    test::ProgramFolder program;
    program.install(2);
    program.install(3);
    const Layout layout = program.layout();
    const std::string scripts[2] = {program.startScriptFor(2), program.startScriptFor(3)};
    ASSERT_NE(scripts[0], scripts[1]);
    writeBytes(program.startScript(), scripts[0]);

    const SharedMapping shared;
    std::vector<pid_t> processes;
    for (int game : {2, 3})
        processes.push_back(startProcess([&, game] { playRounds(*shared, layout, game, rounds); }));
    // A third process reads the start script as the runner does, all along.
    processes.push_back(startProcess([&] {
        while (shared->playersDone < 2) {
            try {
                const std::string text = platform::readTextFile(layout.startScript());
                if (text != scripts[0] && text != scripts[1]) {
                    ++shared->badReads;
                    shared->note("read a start script of neither game: \"" + text + "\"");
                }
            } catch (const Error& e) {
                ++shared->badReads;
                shared->note(std::string("read failed: ") + e.what());
            }
            ++shared->reads;
        }
    }));
    // And a fourth starts launchers on the folder all along: their cleanup
    // must leave the temporary files of the running plays alone.
    processes.push_back(startProcess([&] {
        while (shared->playersDone < 2) {
            removeLeftoverTemporaryFiles(layout);
            ++shared->cleanups;
        }
    }));
    for (pid_t process : processes) {
        const int status = test::reap(process);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    EXPECT_EQ(shared->failedPlays.load(), 0) << shared->firstFault;
    EXPECT_EQ(shared->badReads.load(), 0) << shared->firstFault;
    EXPECT_GT(shared->reads.load(), 0);
    EXPECT_GT(shared->cleanups.load(), 0);
    std::printf("[ overlap  ] %d rounds of two plays, %ld reads, %ld cleanups\n", rounds,
                shared->reads.load(), shared->cleanups.load());

    // Nothing else is left: one whole script, both configurations as after a
    // start, no temporary file.
    const std::string script = readBytes(program.startScript());
    EXPECT_TRUE(script == scripts[0] || script == scripts[1]) << script;
    EXPECT_EQ(readBytes(program.config(2)), program.configAfterStart(2));
    EXPECT_EQ(readBytes(program.config(3)), program.configAfterStart(3));
    EXPECT_EQ(test::temporaryFilesBelow(program.root()), std::vector<std::string>{});
}

// Two launchers pressing play at the same moment, each for its own game, over
// and over: every start the runner makes is the game of the launcher that
// made it, although the other launcher may replace the start script between
// the writing and the start. The stand-in for DOSBox in the DOSBox folder
// writes down which launcher started it (its environment comes from it) and
// the configuration it was given.
TEST(TwoLaunchersOnOneFolder, EachPlayStartsItsOwnGame) {
    constexpr int rounds = 300;
    test::ProgramFolder program;
    program.install(2);
    program.install(3);
    const Layout layout = program.layout();
    const fs::path record = program.root() / "starts";
    const fs::path dosbox = program.dosboxFolder() / "dosbox";
    writeBytes(dosbox,
               "#!/bin/sh\nprintf '%s %s\\n' \"$KX_PLAYER\" \"$2\" >> '" + record.string() + "'\n");
    fs::permissions(dosbox, fs::perms::owner_all);

    const SharedMapping shared;
    std::vector<pid_t> players;
    for (int game : {2, 3})
        players.push_back(startProcess([&, game] {
            ::setenv("KX_PLAYER", test::gameFacts[game].dir, 1);
            playRounds(*shared, layout, game, rounds, [](const PlayPreparation& play) {
                platform::openStartScript(play.startScript, play.startScriptText, 0);
            });
        }));
    for (pid_t player : players) {
        const int status = test::reap(player);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(shared->failedPlays.load(), 0) << shared->firstFault;

    // The started programs run on their own: wait for all their lines.
    const auto linesOf = [&] {
        std::vector<std::string> lines;
        const std::string text = readBytes(record);
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos;
             pos = end + 1)
            lines.push_back(text.substr(pos, end - pos));
        return lines;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (linesOf().size() < 2u * rounds && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto lines = linesOf();
    std::map<std::string, int> starts;
    int wrong = 0;
    for (const auto& line : lines) {
        const std::string player = line.substr(0, line.find(' '));
        ++starts[player];
        if (line != player + " " + player + ".conf")
            ++wrong;
    }
    std::printf("[ starts   ] %zu starts of %d, %d of them another launcher's game\n", lines.size(),
                2 * rounds, wrong);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(starts, (std::map<std::string, int>{{"KX2", rounds}, {"KX3", rounds}}));
}

// A file name of 250 bytes leaves no room for a suffix: the temporary file has
// a short name of its own, so the copy that replaces the file works too.
TEST(TwoLaunchersOnOneFolder, AFileNameOf250BytesCopiesAgain) {
    test::ProgramFolder program;
    test::TempDir source{"kx-source"};
    const std::string name = std::string(246, 'N') + ".DAT";
    ASSERT_EQ(name.size(), 250u);
    writeBytes(source.path() / "SCIDHUV.EXE", "MZ");
    const std::string sourceFolder = (source.path() / "").string();
    for (int copy = 1; copy <= 3; ++copy) {
        writeBytes(source.path() / name, "version " + std::to_string(copy));
        ensureGameFolder(program.layout(), 1);
        EXPECT_EQ(test::errorTextOf([&] {
                      copyGame(sourceFolder, listSourceFiles(sourceFolder), program.layout(), 1,
                               nullptr);
                  }),
                  "")
            << "copy " << copy;
        EXPECT_EQ(readBytes(program.gameFolder(1) / name), "version " + std::to_string(copy));
    }
    EXPECT_EQ(test::temporaryFilesBelow(program.root()), std::vector<std::string>{});
}

} // namespace
} // namespace kx
