// Setting the launch lines of a DOSBox configuration read from any bytes: the
// first byte picks the game, the rest is the configuration.
#include "FuzzCheck.h"

#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "launch/DosboxConfig.h"
#include "launch/LineList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kx::fuzz::equalIgnoringCase;
using Lines = std::vector<std::string>;

// The launch lines of each game for the program folder C:\Games\, written out
// in full rather than formed from the game table.
const std::array<Lines, 7> launchLines = {{
    {},
    {"mount c \"C:\\Games\\data\\KX1v\"", "c:", "SCIDHUV.EXE"},
    {"mount c \"C:\\Games\\data\\KX2\"", "c:", "START.COM"},
    {"mount c \"C:\\Games\\data\\KX3\"", "c:", "SCIV.EXE"},
    {"mount c \"C:\\Games\\data\\KX4\"", "c:", "NEWSCIV.EXE"},
    {"mount c \"C:\\Games\\data\\KX5\"", "c:", "SIERRA.EXE"},
    {"mount c \"C:\\Games\\data\\KX6\"", "c:", "SIERRA.EXE -o resource.cfg"},
}};

// Position of the first "[autoexec]" line, letter case ignored, or -1.
int autoexecLine(const Lines& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (equalIgnoringCase(lines[i], "[autoexec]"))
            return static_cast<int>(i);
    return -1;
}

bool sameLines(const Lines& a, std::size_t aFrom, const Lines& b, std::size_t bFrom,
               std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (a[aFrom + i] != b[bFrom + i])
            return false;
    return true;
}

// Sets the launch lines of game n and checks the result against the rule;
// no result when the configuration is too short below "[autoexec]".
std::optional<kx::LineList> rewrite(const kx::LineList& config, int n) {
    static const kx::Layout layout("C:\\Games\\", kx::PathStyle::Windows);
    const Lines& before = config.lines();
    const Lines& launch = launchLines[static_cast<std::size_t>(n)];
    const int p = autoexecLine(before);
    const std::size_t below = p < 0 ? 0 : before.size() - static_cast<std::size_t>(p) - 1;

    kx::LineList result = config;
    try {
        kx::setLaunchLines(result, layout.gameFolder(n), n);
    } catch (const kx::ListIndexError& error) {
        // Fewer than four lines below "[autoexec]": the position p + 2 is named.
        KX_FUZZ_CHECK(p >= 0 && below < 4);
        KX_FUZZ_CHECK(std::string(error.what()) ==
                      "List index out of bounds (" + std::to_string(p + 2) + ")");
        return std::nullopt;
    }
    KX_FUZZ_CHECK(p < 0 || below >= 4);

    const Lines& after = result.lines();
    if (p >= 0) {
        // Up to the line after "[autoexec]" unchanged, the three lines below it
        // gone, the rest unchanged, the launch lines last.
        const std::size_t kept = static_cast<std::size_t>(p) + 2;
        KX_FUZZ_CHECK(after.size() == before.size());
        KX_FUZZ_CHECK(sameLines(after, 0, before, 0, kept));
        KX_FUZZ_CHECK(sameLines(after, kept, before, kept + 3, before.size() - kept - 3));
    } else {
        // No "[autoexec]": every line kept, then the section line, a comment
        // line and the launch lines.
        const std::size_t old = before.size();
        KX_FUZZ_CHECK(after.size() == old + 5);
        KX_FUZZ_CHECK(sameLines(after, 0, before, 0, old));
        KX_FUZZ_CHECK(after[old] == "[autoexec]");
        KX_FUZZ_CHECK(after[old + 1].starts_with("#"));
        KX_FUZZ_CHECK(after[old + 1].find_first_of("\r\n") == std::string::npos);
    }
    KX_FUZZ_CHECK(sameLines(after, after.size() - 3, launch, 0, 3));
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int n = 1 + data[0] % 6;
    kx::LineList config;
    config.setText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

    const std::optional<kx::LineList> first = rewrite(config, n);
    if (!first)
        return 0;
    // The result has four lines or more below "[autoexec]", so a second start
    // rewrites it by the same rule; with exactly four (the required shape) it
    // is byte for byte the same.
    const std::optional<kx::LineList> second = rewrite(*first, n);
    KX_FUZZ_CHECK(second.has_value());
    const int p = autoexecLine(first->lines());
    KX_FUZZ_CHECK(p >= 0);
    if (first->count() - p - 1 == 4)
        KX_FUZZ_CHECK(second->text() == first->text());
    return 0;
}
