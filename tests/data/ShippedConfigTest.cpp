// The DOSBox configurations shipped in data/_dosbox: the shape the play command
// relies on, the emulated PC each game needs, and a first start that changes
// nothing but the three launch lines.

#include "TempDir.h"
#include "catalogue/GameTable.h"
#include "catalogue/Paths.h"
#include "launch/DosboxConfig.h"
#include "launch/PlayCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using kx::test::readBytes;

// The tests only read this tree. The one that prepares a game works on a copy, so the shipped
// files stay as they are.
const fs::path shippedData = KX_SHIPPED_DATA_DIR;

// n also indexes the kx tables such as GameDir, where the games count from 1.
struct GameCase {
    int n;
    const char* machine; // [dosbox] machine
};

const GameCase gameCases[] = {
    {1, "svga_s3"}, {2, "ega"}, {3, "ega"}, {4, "svga_s3"}, {5, "svga_s3"}, {6, "svga_s3"},
};

// The lines of a file in which every line ends with CR LF, the last one
// included. Another line end fails the test, naming the first such line.
std::vector<std::string> crLfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    bool reported = false;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Without a further line end the search gives npos, which min turns into the size, so an
        // unfinished last line is still returned. It also keeps end within the range that compare
        // accepts.
        const std::size_t end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        const bool crLf = bytes.compare(end, 2, "\r\n") == 0;
        if (!crLf && !reported) {
            ADD_FAILURE() << "line " << lines.size() + 1 << " does not end with CR LF";
            reported = true;
        }
        lines.push_back(bytes.substr(start, end - start));
        // After an unfinished last line start becomes size + 1, which also ends the loop.
        start = end + (crLf ? 2 : 1);
    }
    return lines;
}

// Takes a copy because it lowers the letters in place. The whole line must match, so a blank
// before or after the brackets makes it an ordinary line.
bool isAutoexecLine(std::string line) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return line == "[autoexec]";
}

bool isSectionLine(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == '[';
}

// Checks the tail the play command needs: exactly one "[autoexec]", as the
// last section, followed by exactly four lines. Returns its position, or -1.
int checkLaunchShape(const std::vector<std::string>& lines) {
    const auto count = std::count_if(lines.begin(), lines.end(), isAutoexecLine);
    EXPECT_EQ(count, 1) << "\"[autoexec]\" lines";
    const auto autoexec = std::find_if(lines.begin(), lines.end(), isAutoexecLine);
    // Must come before the checks below, which step past the found line and would leave the list
    // if there were none.
    if (autoexec == lines.end())
        return -1;
    EXPECT_TRUE(std::none_of(autoexec + 1, lines.end(), isSectionLine))
        << "a section follows \"[autoexec]\"";
    // With ten lines and the section at index 5, 10 - 5 - 1 gives the four lines.
    EXPECT_EQ(lines.end() - autoexec - 1, 4) << "lines after \"[autoexec]\"";
    return static_cast<int>(autoexec - lines.begin());
}

// The settings as "section.key" -> value; comments and blank lines left out.
std::map<std::string, std::string> settingsOf(const std::vector<std::string>& lines) {
    std::map<std::string, std::string> settings;
    std::string section;
    for (const auto& line : lines) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // For "[dosbox]" the bracket is at 7, so six characters are taken from position 1.
            section = line.substr(1, line.find(']') - 1);
        } else if (const std::size_t equals = line.find('=');
                   equals != std::string::npos && section != "autoexec") {
            // Cuts at the first "=", so later ones stay in the value. Nothing is trimmed, and a
            // repeated key keeps its last value.
            settings[section + "." + line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return settings;
}

fs::path shippedConfig(int n) {
    return shippedData / "_dosbox" / (std::string(kx::GameDir[n]) + ".conf");
}

class ShippedConfig : public ::testing::TestWithParam<GameCase> {};

TEST_P(ShippedConfig, HasTheLaunchShapeAndThePcOfItsGame) {
    const GameCase game = GetParam();
    const fs::path path = shippedConfig(game.n);
    ASSERT_TRUE(fs::is_regular_file(path)) << path;
    const auto lines = crLfLines(readBytes(path));
    checkLaunchShape(lines);

    const auto settings = settingsOf(lines);
    // at() throws on a missing key, so count is asked first and a missing setting shows as
    // "(none)".
    EXPECT_EQ(settings.count("dosbox.machine") ? settings.at("dosbox.machine") : "(none)",
              game.machine);
    // The Sound Blaster that the interpreters' drivers look for.
    const std::map<std::string, std::string> soundBlaster = {
        {"sblaster.sbtype", "sb16"}, {"sblaster.sbbase", "220"}, {"sblaster.irq", "7"},
        {"sblaster.dma", "1"},       {"sblaster.hdma", "5"},
    };
    for (const auto& [key, value] : soundBlaster)
        EXPECT_EQ(settings.count(key) ? settings.at(key) : "(none)", value) << key;
}

TEST_P(ShippedConfig, FirstStartRewritesOnlyTheThreeLaunchLines) {
    const GameCase game = GetParam();
    kx::test::TempDir program("kx-shipped");
    fs::copy(shippedData, program.path() / "data", fs::copy_options::recursive);
    for (int n = 1; n <= kx::GameCount; ++n)
        fs::create_directories(program.path() / "data" / std::string(kx::GameDir[n]));
    // Games whose preparation edits the sound driver line get a small RESOURCE.CFG to edit, with a
    // video line beside it.
    for (int n = 1; n <= kx::GameCount; ++n)
        if (kx::GameInterpreterEdit[n] == kx::InterpreterEdit::SoundDriverLine)
            kx::test::writeBytes(program.path() / "data" / std::string(kx::GameDir[n]) /
                                     "RESOURCE.CFG",
                                 "videoDrv=VGA320.DRV\r\nsoundDrv=ADL.DRV\r\n");
    const kx::Layout layout(program.withSeparator(), kx::PathStyle::Posix);
    const fs::path config = layout.dosboxConfig(game.n);

    // Read from the shipped tree and not from the copy, which preparePlay is about to rewrite.
    const auto shipped = crLfLines(readBytes(shippedConfig(game.n)));
    const auto preparation = kx::preparePlay(layout, game.n);
    ASSERT_FALSE(preparation.message) << *preparation.message;
    const std::string firstStart = readBytes(config);
    const auto started = crLfLines(firstStart);

    EXPECT_EQ(checkLaunchShape(started), checkLaunchShape(shipped));
    // The comparison below reads as many lines from started as it keeps from shipped, so the sizes
    // must agree first.
    ASSERT_EQ(started.size(), shipped.size());
    // The launch lines are the last three of the four after "[autoexec]", so the section line and
    // the first line after it count as kept. Of ten lines, seven must stay equal.
    const std::size_t kept = shipped.size() - 3;
    EXPECT_TRUE(std::equal(shipped.begin(), shipped.begin() + kept, started.begin()));
    const std::vector<std::string> launchLines(started.begin() + kept, started.end());
    const std::vector<std::string> expected = {"mount c \"" + program.withSeparator() + "data/" +
                                                   std::string(kx::GameDir[game.n]) + "\"",
                                               "c:", kx::runLine(game.n)};
    EXPECT_EQ(launchLines, expected);

    // Preparing again must find its own lines and write the same ones, not add more. The whole
    // file is compared, line ends included.
    kx::preparePlay(layout, game.n);
    EXPECT_EQ(readBytes(config), firstStart) << "a second start changed the configuration";
}

// The game's folder name becomes the test's name, so a failure names the game. The names must
// differ from each other and hold only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Games, ShippedConfig, ::testing::ValuesIn(gameCases),
                         [](const auto& info) { return std::string(kx::GameDir[info.param.n]); });

} // namespace
