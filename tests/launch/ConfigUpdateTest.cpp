// The update of the DOSBox configurations that every package runs: on real
// files, a table of what the player's folder holds before and after.

#include "launch/ConfigUpdate.h"

#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::contentOf;
using test::TempDir;
using test::writeBytes;
using Outcome = ConfigUpdate::Outcome;

// Small stand-ins for a shipped configuration: the settings, "[autoexec]",
// the line the launcher never touches and the three launch lines.
std::string config(std::string_view cycles, std::string_view launch = "rem mount\r\nrem drive\r\n"
                                                                      "rem run\r\n") {
    return "[cpu]\r\ncycles=" + std::string(cycles) + "\r\n[autoexec]\r\n# launch lines below\r\n" +
           std::string(launch);
}
const std::string earlier = config("auto");
const std::string current = config("max");
// What play leaves in a configuration: its own launch lines for a game folder.
const std::string played = "mount c \"/home/p/kx/data/KX2\"\r\nc:\r\nSTART.COM\r\n";

// The player's DOSBox folder, the new defaults and 0.1's, each KX2.conf
// written: the new default, 0.1's and, when given, the player's.
struct Folders {
    TempDir dir;
    fs::path dosbox = dir.path() / "_dosbox", fresh = dir.path() / "new", old = dir.path() / "0.1";

    explicit Folders(const std::optional<std::string>& players) {
        fs::create_directories(dosbox);
        writeBytes(fresh / "KX2.conf", current);
        writeBytes(old / "KX2.conf", earlier);
        if (players)
            writeBytes(dosbox / "KX2.conf", *players);
    }
    std::vector<ConfigUpdate> update() const {
        return updateConfigs(dosbox.string(), fresh.string(), {old.string()});
    }
    long filesInDosbox() const {
        return std::distance(fs::directory_iterator(dosbox), fs::directory_iterator());
    }
};

struct Row {
    const char* what;
    std::optional<std::string> players; // KX2.conf in the player's folder before; none: missing
    Outcome outcome;
    bool keptAsIs; // the player's file stays; otherwise it becomes the new default
};

TEST(ConfigUpdate, ReplacesWhatThePlayerNeverChangedAndKeepsTheRest) {
    const Row rows[] = {
        {"missing", std::nullopt, Outcome::Added, false},
        {"as the earlier version shipped it", earlier, Outcome::Replaced, false},
        {"as shipped, then played", config("auto", played), Outcome::Replaced, false},
        {"as shipped, played, with LF line ends",
         "[cpu]\ncycles=auto\n[autoexec]\n# launch lines below\nmount c \"/x\"\nc:\nSTART.COM\n",
         Outcome::Replaced, false},
        {"the new default already", current, Outcome::Unchanged, false},
        {"the new default, played", config("max", played), Outcome::Replaced, false},
        {"a setting changed", config("12000"), Outcome::Kept, true},
        {"a setting changed, then played", config("12000", played), Outcome::Kept, true},
        {"the line after [autoexec] changed",
         "[cpu]\r\ncycles=auto\r\n[autoexec]\r\n# mine\r\nrem mount\r\nrem drive\r\nrem run\r\n",
         Outcome::Kept, true},
        {"a line added after the launch lines", config("auto", played + "exit\r\n"), Outcome::Kept,
         true},
        {"a line of the launch lines missing", config("auto", "rem mount\r\nrem drive\r\n"),
         Outcome::Kept, true},
        {"without [autoexec]", "[cpu]\r\ncycles=auto\r\n", Outcome::Kept, true},
        {"empty", "", Outcome::Kept, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Folders folders(row.players);
        const auto& dosbox = folders.dosbox;

        const auto results = folders.update();

        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].name, "KX2.conf");
        EXPECT_EQ(results[0].outcome, row.outcome);
        EXPECT_FALSE(results[0].unreadable);
        EXPECT_EQ(contentOf(dosbox / "KX2.conf"), row.keptAsIs ? *row.players : current);
        EXPECT_EQ(contentOf(dosbox / "KX2.conf.new"),
                  row.keptAsIs ? std::optional<std::string>(current) : std::nullopt);
        EXPECT_EQ(folders.filesInDosbox(), row.keptAsIs ? 2 : 1);
    }
}

// Each configuration is matched with the earlier versions' one of its own name,
// in any of the earlier folders; the player's other files are left alone.
TEST(ConfigUpdate, EachConfigurationAgainstTheEarlierOnesOfItsName) {
    TempDir dir;
    const fs::path dosbox = dir.path() / "_dosbox", fresh = dir.path() / "0.3",
                   v1 = dir.path() / "0.1", v2 = dir.path() / "0.2";
    writeBytes(fresh / "KX1v.conf", config("max"));
    writeBytes(fresh / "KX2.conf", config("max"));
    writeBytes(fresh / "KX3.conf", config("max"));
    writeBytes(fresh / "KX7.conf", config("7"));
    writeBytes(fresh / "readme.txt", "not a configuration");
    writeBytes(v1 / "KX1v.conf", config("1000"));
    writeBytes(v1 / "KX2.conf", config("2000"));
    writeBytes(v2 / "KX1v.conf", config("1001"));
    writeBytes(v2 / "KX2.conf", config("2001"));
    writeBytes(dosbox / "KX1v.conf", config("1000", played)); // 0.1's, played
    writeBytes(dosbox / "KX2.conf", config("1000"));          // 0.1's KX1v, not KX2
    writeBytes(dosbox / "KX3.conf", config("2001"));          // no earlier KX3 at all
    writeBytes(dosbox / "rungam.bat", "cd \"/x\"\r\ndosbox -conf KX2.conf\r\n");
    writeBytes(dosbox / "stdout.txt", "");

    const auto results =
        updateConfigs(dosbox.string() + "/", fresh.string(), {v1.string(), v2.string()});

    std::map<std::string, Outcome> outcomes;
    for (const auto& result : results)
        outcomes[result.name] = result.outcome;
    EXPECT_EQ(outcomes, (std::map<std::string, Outcome>{{"KX1v.conf", Outcome::Replaced},
                                                        {"KX2.conf", Outcome::Kept},
                                                        {"KX3.conf", Outcome::Kept},
                                                        {"KX7.conf", Outcome::Added}}));
    EXPECT_EQ(contentOf(dosbox / "KX1v.conf"), config("max"));
    EXPECT_EQ(contentOf(dosbox / "KX2.conf"), config("1000"));
    EXPECT_EQ(contentOf(dosbox / "KX2.conf.new"), config("max"));
    EXPECT_EQ(contentOf(dosbox / "KX3.conf.new"), config("max"));
    EXPECT_EQ(contentOf(dosbox / "KX7.conf"), config("7"));
    EXPECT_FALSE(fs::exists(dosbox / "readme.txt"));
    EXPECT_EQ(contentOf(dosbox / "rungam.bat"), "cd \"/x\"\r\ndosbox -conf KX2.conf\r\n");
    EXPECT_EQ(contentOf(dosbox / "stdout.txt"), "");
}

// A player's file that cannot be read as a configuration (larger than any) is
// the player's: kept, the new default beside it.
TEST(ConfigUpdate, APlayersFileThatCannotBeReadIsKept) {
    const std::string huge((4u << 20) + 1, '#');
    const Folders folders(huge);
    const auto results = folders.update();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, Outcome::Kept);
    EXPECT_TRUE(results[0].unreadable);
    EXPECT_EQ(contentOf(folders.dosbox / "KX2.conf"), huge);
    EXPECT_EQ(contentOf(folders.dosbox / "KX2.conf.new"), current);
}

// An update run again finds nothing more to do, and keeps what it kept.
TEST(ConfigUpdate, RunAgainChangesNothing) {
    const Folders folders(config("12000"));
    const auto& dosbox = folders.dosbox;
    writeBytes(folders.fresh / "KX3.conf", current);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const auto results = folders.update();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].outcome, Outcome::Kept);
        EXPECT_EQ(results[1].outcome, round == 0 ? Outcome::Added : Outcome::Unchanged);
        EXPECT_EQ(contentOf(dosbox / "KX2.conf"), config("12000"));
        EXPECT_EQ(contentOf(dosbox / "KX2.conf.new"), current);
        EXPECT_EQ(contentOf(dosbox / "KX3.conf"), current);
    }
}

// A folder that is not there, or a default that cannot be read, stops the
// update before anything is written.
TEST(ConfigUpdate, AFolderOrDefaultThatCannotBeReadStopsItBeforeAnyWrite) {
    struct Failure {
        const char* what;
        const char* dosbox;
        const char* fresh;
        const char* earlier;
        bool hugeDefault;
        const char* textStart; // what the error's text starts with, before the path
    };
    const Failure failures[] = {
        {"no player's folder", "missing", "new", "0.1", false, "Cannot read folder "},
        {"no new defaults", "_dosbox", "missing", "0.1", false, "Cannot read folder "},
        {"no earlier defaults", "_dosbox", "new", "missing", false, "Cannot read folder "},
        {"a default larger than a configuration", "_dosbox", "new", "0.1", true,
         "Cannot open file "},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        TempDir dir;
        writeBytes(dir.path() / "new" / "KX1v.conf", current);
        writeBytes(dir.path() / "new" / "KX2.conf", current);
        writeBytes(dir.path() / "0.1" / "KX2.conf", earlier);
        writeBytes(dir.path() / "_dosbox" / "KX2.conf", earlier);
        if (failure.hugeDefault)
            writeBytes(dir.path() / "new" / "KX3.conf", std::string((4u << 20) + 1, '#'));
        const auto text = test::errorTextOf([&] {
            updateConfigs((dir.path() / failure.dosbox).string(),
                          (dir.path() / failure.fresh).string(),
                          {(dir.path() / failure.earlier).string()});
        });
        EXPECT_TRUE(text.starts_with(failure.textStart)) << text;
        EXPECT_EQ(contentOf(dir.path() / "_dosbox" / "KX2.conf"), earlier);
        EXPECT_EQ(
            std::distance(fs::directory_iterator(dir.path() / "_dosbox"), fs::directory_iterator()),
            1);
    }
}

// A write that stops short (a full disk) leaves the player's files as they were.
TEST(ConfigUpdate, AWriteThatFailsLeavesThePlayersFilesAsTheyWere) {
    const Folders folders(earlier);
    const auto text = test::errorTextWithFullDisk([&] { folders.update(); });
    if (!text)
        GTEST_SKIP() << "a full disk cannot be arranged here";
    EXPECT_EQ(*text, "Stream write error");
    EXPECT_EQ(contentOf(folders.dosbox / "KX2.conf"), earlier);
    EXPECT_EQ(folders.filesInDosbox(), 1);
}

} // namespace
} // namespace kx
