#include "acquire/Download.h"

#include "catalogue/GameTable.h"

namespace kx {

std::string gamesHost() { return KX_GAMES_HOST; }

DownloadAction downloadAction(int n) {
    const std::string site = "http://" + gamesHost() + "/";
    if (n == 2)
        return {std::nullopt, site + "files/KX2ega_Vornik_RUS.rar"};
    if (n == 3)
        return {std::nullopt, site + "files/Vornik_KX3_eng.rar"};
    return {"Для " + std::string(GameDir.at(n)) +
                " пока общей ссылки нет.\r\n\r\nВы будете перенаправлены на страницу с играми",
            site + "games.html"};
}

} // namespace kx
