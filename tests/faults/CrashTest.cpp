// The launcher stopped by force (SIGKILL) at random moments while the play
// command or a copy writes its files: every file it writes then holds exactly
// its old or exactly its new content, the files are replaced in the command's
// order, nothing else changes, and the only trace of the stop is a temporary
// file next to a written one, which the cleanup at the next start removes.
//
// The moments are random parts of the time the command takes here; the seed
// is printed, and KX_CRASH_SEED=<seed> draws the same parts again.

#include "ChildProcess.h"
#include "Scenario.h"
#include "TempDir.h"

#include "catalogue/Leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kx {
namespace {

using Clock = std::chrono::steady_clock;
using test::Outcome;
using test::Scenario;

std::uint64_t crashSeed() {
    if (const char* given = std::getenv("KX_CRASH_SEED"))
        return std::strtoull(given, nullptr, 10);
    std::random_device random;
    return (std::uint64_t(random()) << 32) | random();
}

// What the child process sets up before the command: nothing, or that the
// system refuses unnamed files, as file systems without them (FAT) do.
enum class Files { AsTheSystemHasThem, NamedOnly };

// Starts the command of s in a child process, which ends when it is done,
// telling so first through done when that is a descriptor.
pid_t startInChild(const Scenario& s, Files files, int done = -1) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (files == Files::NamedOnly && !test::refuseUnnamedFiles())
            ::_exit(1);
        try {
            s.run();
        } catch (...) {
        }
        if (done >= 0 && ::write(done, "d", 1) != 1)
            ::_exit(1);
        ::_exit(0);
    }
    return child;
}

// How long the command takes in a child, from the fork's return to the end of
// the command (not of the process): the median of a few runs.
Clock::duration spanOf(const Scenario& s, Files files) {
    std::vector<Clock::duration> spans;
    for (int run = 0; run < 7; ++run) {
        s.arrange();
        int done[2];
        if (::pipe(done) != 0) {
            ADD_FAILURE() << "no pipe";
            return {};
        }
        const pid_t child = startInChild(s, files, done[1]);
        const auto start = Clock::now();
        ::close(done[1]);
        char byte = 0;
        const bool told = ::read(done[0], &byte, 1) == 1;
        spans.push_back(Clock::now() - start);
        ::close(done[0]);
        const int status = test::reap(child);
        EXPECT_TRUE(told && WIFEXITED(status) && WEXITSTATUS(status) == 0) << s.name();
    }
    std::sort(spans.begin(), spans.end());
    return spans[spans.size() / 2];
}

std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const auto& text : texts)
        all += "\n  " + text;
    return all;
}

long long micros(Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::microseconds>(d).count();
}

// Kills the commands of the scenarios, taken in turn, kills times in all, each
// after a random part of the time it takes; checks what each kill left, the
// cleanup, and a following complete run.
void killRepeatedly(const std::vector<const Scenario*>& scenarios, int kills,
                    Files files = Files::AsTheSystemHasThem) {
    const std::uint64_t seed = crashSeed();
    ::testing::Test::RecordProperty("KX_CRASH_SEED", std::to_string(seed));
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> part(0.0, 1.0);
    // Sleeps end within microseconds of their time.
    ::prctl(PR_SET_TIMERSLACK, 1UL);

    std::vector<Clock::duration> spans;
    for (const Scenario* s : scenarios)
        spans.push_back(spanOf(*s, files));
    if (::testing::Test::HasFailure())
        return;

    int untouched = 0, midway = 0, withLeftover = 0, complete = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const std::size_t which = static_cast<std::size_t>(kill) % scenarios.size();
        const Scenario& s = *scenarios[which];
        const auto delay = std::chrono::duration_cast<Clock::duration>(spans[which] * part(random));
        s.arrange();

        const pid_t child = startInChild(s, files);
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
        test::reap(child);

        const std::string where = s.name() + ", kill " + std::to_string(kill) + " after " +
                                  std::to_string(micros(delay)) +
                                  " µs, KX_CRASH_SEED=" + std::to_string(seed);
        const Outcome killed = s.examine();
        if (!killed.faults.empty()) {
            ADD_FAILURE() << where << joined(killed.faults);
            return;
        }
        if (killed.done == 0 && killed.leftovers.empty())
            ++untouched;
        else if (killed.done == s.written().size() && killed.leftovers.empty())
            ++complete;
        else
            ++midway;
        if (!killed.leftovers.empty())
            ++withLeftover;

        // The next start removes the temporary files, and only them.
        removeLeftoverTemporaryFiles(s.layout());
        const Outcome cleaned = s.examine();
        EXPECT_EQ(cleaned.done, killed.done) << where;
        EXPECT_TRUE(cleaned.leftovers.empty()) << where << joined(cleaned.leftovers);
        EXPECT_TRUE(cleaned.faults.empty()) << where << joined(cleaned.faults);

        // And the command then runs as ever.
        s.run();
        const Outcome again = s.examine();
        EXPECT_EQ(again.done, s.written().size()) << where;
        EXPECT_TRUE(again.leftovers.empty()) << where << joined(again.leftovers);
        EXPECT_TRUE(again.faults.empty()) << where << joined(again.faults);
        if (::testing::Test::HasFailure())
            return;
    }

    std::ostringstream report;
    report << "[ crashes  ] " << kills << " kills, KX_CRASH_SEED=" << seed << ", spans";
    for (const auto& span : spans)
        report << " " << micros(span) << " µs";
    report << ": " << untouched << " before the first file was replaced, " << midway << " midway, "
           << complete << " after the last; " << withLeftover << " left a temporary file";
    std::cout << report.str() << std::endl;
    // Many moments fall within the writes; were it next to none, the kills
    // would test little.
    EXPECT_GE(midway, kills / 20) << report.str();
}

TEST(CrashSafety, PlayCommandKilledAtRandomMoments) {
    test::TempDir tmp{"kx-crash-play"};
    std::vector<std::unique_ptr<Scenario>> owned;
    std::vector<const Scenario*> scenarios;
    for (int game : {1, 4, 6}) {
        owned.push_back(test::playScenario(tmp.path() / ("game" + std::to_string(game)), game));
        scenarios.push_back(owned.back().get());
    }
    killRepeatedly(scenarios, 300);
}

class CrashSafetyOfCopies : public ::testing::TestWithParam<Files> {};

TEST_P(CrashSafetyOfCopies, CopyKilledAtRandomMoments) {
    if (GetParam() == Files::NamedOnly &&
        test::runInChild([] {
            if (!test::refuseUnnamedFiles())
                test::skipChild("unnamed files cannot be refused here");
        }) != test::ChildEnd::Passed)
        GTEST_SKIP() << "unnamed files cannot be refused here";
    test::TempDir tmp{"kx-crash-copy"};
    const auto copy = test::copyScenario(tmp.path() / "program", tmp.path() / "source");
    killRepeatedly({copy.get()}, GetParam() == Files::NamedOnly ? 150 : 250, GetParam());
    // The source folder was only read.
    for (const auto& file : copy->written())
        EXPECT_EQ(test::contentOf(tmp.path() / "source" / file.path.filename()), file.after);
}

INSTANTIATE_TEST_SUITE_P(Files, CrashSafetyOfCopies,
                         ::testing::Values(Files::AsTheSystemHasThem, Files::NamedOnly),
                         [](const auto& info) {
                             return std::string(info.param == Files::NamedOnly
                                                    ? "NamedTemporaryFilesOnly"
                                                    : "AsTheSystemHasThem");
                         });

} // namespace
} // namespace kx
