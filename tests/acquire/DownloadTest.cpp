// The download command's message and address for each of the six games.

#include "acquire/Download.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kx {
namespace {

TEST(Download, GamesHostIsABareHostName) {
    const std::string host = gamesHost();
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find_first_of("/: "), std::string::npos) << host;
}

TEST(Download, ActionForEachGame) {
    const std::string site = "http://" + gamesHost() + "/";
    const auto noLink = [](const char* dir) {
        return "Для " + std::string(dir) +
               " пока общей ссылки нет.\r\n\r\nВы будете перенаправлены на страницу с играми";
    };
    struct Case {
        int n;
        std::optional<std::string> message;
        std::string url;
    };
    const Case cases[] = {
        // Named by its folder, not by its row title "KX1 VGA"; an empty line
        // between the two lines.
        {1,
         "Для KX1v пока общей ссылки нет.\r\n"
         "\r\n"
         "Вы будете перенаправлены на страницу с играми",
         site + "games.html"},
        {2, std::nullopt, site + "files/KX2ega_Vornik_RUS.rar"},
        {3, std::nullopt, site + "files/Vornik_KX3_eng.rar"},
        {4, noLink("KX4"), site + "games.html"},
        {5, noLink("KX5"), site + "games.html"},
        {6, noLink("KX6"), site + "games.html"},
    };
    for (const auto& c : cases) {
        const DownloadAction action = downloadAction(c.n);
        EXPECT_EQ(action.message, c.message) << "game " << c.n;
        EXPECT_EQ(action.url, c.url) << "game " << c.n;
    }
}

} // namespace
} // namespace kx
