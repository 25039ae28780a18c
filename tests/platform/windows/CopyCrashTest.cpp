// A copy ended by its process id in the middle of a large file, as when the
// launcher is ended from the task manager or the computer stops: nothing cut
// short ever has the file's name, and the next start's cleanup leaves no
// temporary file behind.

#include "WindowsFiles.h"

#include "catalogue/Leftovers.h"
#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace kx::test {
namespace {

namespace fs = std::filesystem;

// The names in folder that have the form of a temporary file's, with their sizes.
std::vector<std::pair<std::string, std::uintmax_t>> temporaryFilesIn(const fs::path& folder) {
    std::vector<std::pair<std::string, std::uintmax_t>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = toUtf8(entry.path().filename().wstring());
        if (platform::isTemporaryName(name))
            found.emplace_back(name, entry.file_size(error));
    }
    return found;
}

TEST(CopyCrash, EndedInTheMiddleOfALargeFileLeavesNothingCutShortUnderItsName) {
    TempDir dir{"kx-copy-crash"};
    const Layout layout(dir.withSeparator(), PathStyle::Windows);
    const fs::path game = u8path(layout.gameFolder(1));
    const fs::path source = dir.path() / "KX1 on CD";
    constexpr std::uintmax_t large = 512u << 20;
    // The large file first; an older copy of it is in the game folder.
    writeBytes(source / "A-LARGE.DAT", "");
    fs::resize_file(source / "A-LARGE.DAT", large);
    writeBytes(source / "SCIDHUV.EXE", "program");
    writeBytes(game / "A-LARGE.DAT", "the older copy");

    const std::string child = Layout::ofRunningProgram()->AppPath() + KX_COPY_CHILD;
    std::wstring command =
        L"\"" + toUtf16(child) + L"\" \"" + source.wstring() + L"\" \"" + game.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &process));
    ::CloseHandle(process.hThread);

    // Ended by its id as soon as part of the large file has been written.
    bool midway = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!midway && std::chrono::steady_clock::now() < deadline &&
           ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
        for (const auto& [name, size] : temporaryFilesIn(game))
            midway = midway || (size > 0 && size < large);
        if (!midway)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HANDLE byId = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, process.dwProcessId);
    ASSERT_NE(byId, nullptr);
    EXPECT_TRUE(::TerminateProcess(byId, 1));
    ::WaitForSingleObject(byId, INFINITE);
    ::CloseHandle(byId);
    ::CloseHandle(process.hProcess);
    ASSERT_TRUE(midway) << "the copy was not seen in the middle of the large file";

    // Under its name only the older copy; what was cut short has a temporary name.
    EXPECT_EQ(readBytes(game / "A-LARGE.DAT"), "the older copy");
    EXPECT_FALSE(fs::exists(game / "SCIDHUV.EXE"));
    EXPECT_FALSE(temporaryFilesIn(game).empty());

    removeLeftoverTemporaryFiles(layout); // as the next start does
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(game))
        names.push_back(toUtf8(entry.path().filename().wstring()));
    EXPECT_EQ(names, std::vector<std::string>{"A-LARGE.DAT"});
}

} // namespace
} // namespace kx::test
