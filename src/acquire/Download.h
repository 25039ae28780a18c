#pragma once

#include <optional>
#include <string>

// The download command: an address of the games web site for each game.
namespace kx {

struct DownloadAction {
    std::optional<std::string> message{}; // shown first, for games without a common link
    std::string url;                      // then opened
};

// The host of the games web site (a build setting).
std::string gamesHost();

DownloadAction downloadAction(int n);

} // namespace kx
