#pragma once

#include "common/Errors.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kx::test {

// The text of the InOutError that f throws and, on a line of its own, the
// file it names, or a note that it threw none.
inline std::string ioErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InOutError& e) {
        return e.file().empty() ? std::string(e.what()) : e.what() + ("\n" + e.file());
    }
    return "(no error)";
}

// Names of what lies directly in folder, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kx::test
