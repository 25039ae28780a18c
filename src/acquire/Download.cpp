/*
 * Turns a game number into the archive's address, or into a notice plus the games page when the
 * table has no archive.
 */
#include "acquire/Download.h"

#include "catalogue/GameTable.h"

namespace kx {

std::string gamesHost() {
    return KX_GAMES_HOST;
}

DownloadAction downloadAction(int n) {
    const std::string site = "http://" + gamesHost() + "/";
    // at() throws std::out_of_range first, so the plain index below stays in range.
    if (!GameArchive.at(n).empty())
        return {.url = site + "files/" + std::string(GameArchive[n])};
    return {.message =
                "Для " + std::string(GameDir.at(n)) +
                " пока общей ссылки нет.\r\n\r\nВы будете перенаправлены на страницу с играми",
            .url = site + "games.html"};
}

} // namespace kx
