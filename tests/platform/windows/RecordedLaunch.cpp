/*
 * Sets up a program folder in which a recorder program takes the place of DOSBox, and reads back
 * what that recorder wrote. The starts happen in other processes, so both readers poll their file
 * every 50 ms until a deadline on the steady clock, and count only text that ends in a newline.
 * They read before they look at the clock, so even with no patience left the file is looked at
 * once.
 */
#include "RecordedLaunch.h"

#include "WindowsFiles.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <thread>

namespace kx::test {

namespace fs = std::filesystem;

std::optional<LaunchRecord> waitForRecord(const fs::path& file, std::chrono::seconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Read again until whole: under Wine the record may be there and not
        // yet open to readers for a moment while the recorder moves it in.
        const std::string text = fs::exists(file) ? readBytes(file) : std::string();
        const std::size_t first = text.find('\n');
        // Without any newline first is npos, and first + 1 wraps to 0: the search runs over the
        // text again and finds nothing. The test below then keeps third at npos, so a partial
        // record is never cut up.
        const std::size_t second = text.find('\n', first + 1);
        const std::size_t third = first == std::string::npos || second == std::string::npos
                                      ? std::string::npos
                                      : text.find('\n', second + 1);
        if (third != std::string::npos)
            return LaunchRecord{text.substr(0, first), text.substr(first + 1, second - first - 1),
                                text.substr(second + 1, third - second - 1)};
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

Layout programFolderWithRecorder(const std::string& programFolder,
                                 std::initializer_list<int> games) {
    const Layout layout(programFolder + "\\", PathStyle::Windows);
    for (int n : games) {
        fs::create_directories(u8path(layout.gameFolder(n)));
        writeBytes(u8path(layout.dosboxConfig(n)), shippedConfig);
    }
    const std::string recorder = Layout::ofRunningProgram()->AppPath() + KX_LAUNCH_RECORDER;
    // TRUE makes the copy fail if dosbox.exe is already there, so each call needs a fresh folder.
    // A failed copy marks the test as failed, but the layout is returned all the same.
    EXPECT_TRUE(::CopyFileW(toUtf16(recorder).c_str(),
                            toUtf16(layout.dosboxFolder() + "dosbox.exe").c_str(), TRUE))
        << recorder;
    return layout;
}

std::string recordOf(const Layout& layout) {
    return layout.dosboxFolder() + "launch-record.txt";
}

std::vector<std::string> startsOf(const Layout& layout, std::size_t count,
                                  std::chrono::seconds patience) {
    const fs::path log = u8path(layout.dosboxFolder() + "launch-log.txt");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::vector<std::string> lines;
        const std::string text = fs::exists(log) ? readBytes(log) : std::string();
        // Text after the last newline is left out, as its line may still be being written: "a\nb"
        // gives only "a".
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos;
             pos = end + 1)
            lines.push_back(text.substr(pos, end - pos));
        // The result may hold more lines than count, or fewer once patience has run out, so
        // callers compare its size themselves.
        if (lines.size() >= count || std::chrono::steady_clock::now() > deadline)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace kx::test
