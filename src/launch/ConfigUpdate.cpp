#include "launch/ConfigUpdate.h"

#include "common/Errors.h"
#include "launch/DosboxConfig.h"
#include "platform/Platform.h"

#include <algorithm>
#include <optional>

namespace kx {

namespace {

// The lines of config without its launch lines.
std::vector<std::string> withoutLaunchLines(const LineList& config) {
    std::vector<std::string> lines = config.lines();
    const int section = config.indexOf(autoexecLine);
    // A configuration with fewer lines there has no launch lines (play refuses
    // it): its lines count as they are.
    if (section >= 0 && static_cast<std::size_t>(section) + 5 <= lines.size())
        lines.erase(lines.begin() + section + 2, lines.begin() + section + 5);
    return lines;
}

bool isConfigName(const std::string& name) {
    constexpr std::string_view prefix = "KX", suffix = ".conf";
    return name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
           name.ends_with(suffix);
}

std::string inFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    const char last = folder.back();
    if (last == platform::separator() || last == '/')
        return folder + name;
    return folder + platform::separator() + name;
}

// The files of folder (platform::listFiles), or InOutError saying which
// folder could not be read and why.
std::vector<std::string> filesOf(const std::string& folder) {
    try {
        return platform::listFiles(folder);
    } catch (const InOutError& error) {
        throw InOutError(error.code(), "Cannot read folder " + folder + ": " + error.what());
    }
}

LineList linesOf(const std::string& bytes) {
    LineList list;
    list.setText(bytes);
    return list;
}

// What the update is to write for one configuration, worked out before any write.
struct Plan {
    ConfigUpdate result;
    std::string target; // the file written, empty when none is
    const std::string* bytes = nullptr;
};

} // namespace

bool sameApartFromLaunchLines(const LineList& a, const LineList& b) {
    return withoutLaunchLines(a) == withoutLaunchLines(b);
}

std::vector<ConfigUpdate> updateConfigs(const std::string& dosboxFolder,
                                        const std::string& newDefaults,
                                        const std::vector<std::string>& earlierDefaults) {
    // The player's folder must be there and readable: an update never guesses one.
    filesOf(dosboxFolder);

    std::vector<std::string> names = filesOf(newDefaults);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& name) { return !isConfigName(name); }),
                names.end());
    std::vector<std::string> defaults;
    defaults.reserve(names.size());
    for (const auto& name : names)
        defaults.push_back(platform::readTextFile(inFolder(newDefaults, name)));

    // The earlier versions' defaults of each name, the new one among them.
    std::vector<std::vector<LineList>> unchanged(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        unchanged[i].push_back(linesOf(defaults[i]));
    for (const auto& folder : earlierDefaults) {
        const auto earlier = filesOf(folder);
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (std::find(earlier.begin(), earlier.end(), names[i]) != earlier.end())
                unchanged[i].push_back(linesOf(platform::readTextFile(inFolder(folder, names[i]))));
        }
    }

    std::vector<Plan> plans;
    for (std::size_t i = 0; i < names.size(); ++i) {
        Plan plan;
        plan.result.name = names[i];
        plan.bytes = &defaults[i];
        const std::string target = inFolder(dosboxFolder, names[i]);
        if (!platform::fileExists(target)) {
            plan.result.outcome = ConfigUpdate::Outcome::Added;
            plan.target = target;
            plans.push_back(std::move(plan));
            continue;
        }
        std::optional<std::string> players;
        try {
            players = platform::readTextFile(target);
        } catch (const FileOpenError&) {
            plan.result.unreadable = true;
        }
        if (players && *players == defaults[i]) {
            plan.result.outcome = ConfigUpdate::Outcome::Unchanged;
        } else if (players && std::any_of(unchanged[i].begin(), unchanged[i].end(),
                                          [players = linesOf(*players)](const LineList& shipped) {
                                              return sameApartFromLaunchLines(players, shipped);
                                          })) {
            plan.result.outcome = ConfigUpdate::Outcome::Replaced;
            plan.target = target;
        } else {
            plan.result.outcome = ConfigUpdate::Outcome::Kept;
            plan.target = target + newDefaultSuffix;
        }
        plans.push_back(std::move(plan));
    }

    std::vector<ConfigUpdate> results;
    for (const auto& plan : plans) {
        if (!plan.target.empty())
            platform::writeTextFile(plan.target, *plan.bytes);
        results.push_back(plan.result);
    }
    return results;
}

} // namespace kx
