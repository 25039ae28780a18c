// Two launchers on one program folder (two players on a shared folder, or a
// double start): every write has a temporary file of its own, so two plays
// at the same moment never mix their files, a reader of the start script only
// ever sees one whole script, the cleanup at start-up leaves the temporary
// files of running writers alone, and a long file name copies again and again.

#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "catalogue/Leftovers.h"
#include "launch/PlayCommand.h"
#include "platform/Errors.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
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

int reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

template <class Body> pid_t startProcess(Body body) {
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        ::_exit(0);
    }
    return child;
}

std::vector<std::string> temporaryFilesBelow(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().ends_with(platform::temporarySuffix))
            found.push_back(entry.path().string());
    return found;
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

    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* shared = new (memory) Shared;
    pthread_barrierattr_t attributes;
    ::pthread_barrierattr_init(&attributes);
    ::pthread_barrierattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ASSERT_EQ(::pthread_barrier_init(&shared->round, &attributes, 2), 0);

    std::vector<pid_t> processes;
    for (int game : {2, 3})
        processes.push_back(startProcess([&, game] {
            for (int round = 0; round < rounds; ++round) {
                ::pthread_barrier_wait(&shared->round);
                try {
                    const auto result = preparePlay(layout, game);
                    if (result.message)
                        throw Error(*result.message);
                } catch (const Error& e) {
                    ++shared->failedPlays;
                    shared->note("game " + std::to_string(game) + ", round " +
                                 std::to_string(round) + ": " + e.what());
                }
            }
            ++shared->playersDone;
        }));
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
        const int status = reap(process);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    EXPECT_EQ(shared->failedPlays.load(), 0) << shared->firstFault;
    EXPECT_EQ(shared->badReads.load(), 0) << shared->firstFault;
    EXPECT_GT(shared->reads.load(), 0);
    EXPECT_GT(shared->cleanups.load(), 0);
    std::printf("[ overlap  ] %d rounds of two plays, %ld reads, %ld cleanups\n", rounds,
                shared->reads.load(), shared->cleanups.load());
    ::pthread_barrier_destroy(&shared->round);
    ::munmap(memory, sizeof(Shared));

    // Nothing else is left: one whole script, both configurations as after a
    // start, no temporary file.
    const std::string script = readBytes(program.startScript());
    EXPECT_TRUE(script == scripts[0] || script == scripts[1]) << script;
    EXPECT_EQ(readBytes(program.config(2)), program.configAfterStart(2));
    EXPECT_EQ(readBytes(program.config(3)), program.configAfterStart(3));
    EXPECT_EQ(temporaryFilesBelow(program.root()), std::vector<std::string>{});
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
    EXPECT_EQ(temporaryFilesBelow(program.root()), std::vector<std::string>{});
}

} // namespace
} // namespace kx
