// The sound-driver line of games 1 and 4 in an interpreter configuration read
// from any bytes: on a line list, and through adjustInterpreterConfig on a real
// file, which must write the same bytes.
#include "FuzzCheck.h"

#include "catalogue/Paths.h"
#include "launch/InterpreterConfig.h"
#include "launch/LineList.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <stdlib.h>

namespace {

using Lines = std::vector<std::string>;

// "soundDrv", case included, at character 1, 2 or 3 of the line.
bool isSoundDriverLine(const std::string& line) {
    for (std::size_t offset : {0u, 1u, 2u})
        if (line.size() >= offset + 8 && line.compare(offset, 8, "soundDrv") == 0)
            return true;
    return false;
}

// A program folder of its own, with the folders of games 1 and 4, removed when
// the run ends. In memory where the system offers it, so writes cost little.
std::string makeProgramFolder() {
    const std::string base = std::filesystem::is_directory("/dev/shm")
                                 ? std::string("/dev/shm")
                                 : std::filesystem::temp_directory_path().string();
    std::string folder = base + "/kx-fuzz-XXXXXX";
    KX_FUZZ_CHECK(::mkdtemp(folder.data()) != nullptr);
    std::filesystem::create_directories(folder + "/data/KX1v");
    std::filesystem::create_directories(folder + "/data/KX4");
    return folder + "/";
}

const kx::Layout& programFolder() {
    static const kx::Layout layout(makeProgramFolder(), kx::PathStyle::Posix);
    static const bool removedAtExit =
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(programFolder().AppPath(), ignored);
        }) == 0;
    (void)removedAtExit;
    return layout;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kx::LineList config;
    config.setText(bytes);
    const Lines before = config.lines();

    // The sound-driver line is the first line that passes the test.
    std::size_t first = 0;
    while (first < before.size() && !isSoundDriverLine(before[first]))
        ++first;
    const bool found = first < before.size();
    KX_FUZZ_CHECK(kx::findSoundDriverLine(config) == (found ? static_cast<int>(first) : -1));

    // Only that line changes, in place; without one the line is added last.
    Lines expected = before;
    if (found)
        expected[first] = "soundDrv=SNDBLAST.DRV";
    else
        expected.push_back("soundDrv=SNDBLAST.DRV");
    kx::setSoundDriverLine(config);
    KX_FUZZ_CHECK(config.lines() == expected);

    // A second start changes nothing.
    kx::LineList again = config;
    kx::setSoundDriverLine(again);
    KX_FUZZ_CHECK(again.text() == config.text());

    // The step of the Play command on the file of game 1 or 4 writes that list.
    const kx::Layout& layout = programFolder();
    const int n = size % 2 == 0 ? 1 : 4;
    const std::string path = layout.interpreterConfig(n);
    kx::platform::writeTextFile(path, bytes);
    kx::adjustInterpreterConfig(layout, n);
    KX_FUZZ_CHECK(kx::platform::readTextFile(path) == config.text());
    KX_FUZZ_CHECK(!kx::platform::fileExists(path + std::string(kx::platform::temporarySuffix)));
    return 0;
}
