// The .deb's shared layout: data/ and data/_dosbox/ belong to a group of
// players, mode 2775, the configurations group-writable. Two real users of
// that group, each with the umask 022, play and copy games in turn: a rewrite
// keeps the mode of the file it replaces, the files and folders the launcher
// makes are shared with the group as their folder is, so neither player ever
// locks the other out.

#include "ChildProcess.h"
#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "launch/PlayCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kx {
namespace {

namespace fs = std::filesystem;
using test::writeBytes;

constexpr const char* playersGroup = "kxplayers";
constexpr const char* playerA = "kxplayera";
constexpr const char* playerB = "kxplayerb";

// The group of players and a player in it (with a group of the player's own
// as the primary one), made when missing; false when they cannot be made.
bool ensurePlayer(const char* user) {
    if (!::getgrnam(playersGroup) &&
        std::system((std::string("groupadd ") + playersGroup + " 2>/dev/null").c_str()) != 0)
        return false;
    if (!::getpwnam(user) &&
        std::system((std::string("useradd -M -U -s /usr/sbin/nologin -G ") + playersGroup + " " +
                     user + " 2>/dev/null")
                        .c_str()) != 0)
        return false;
    return ::getpwnam(user) != nullptr;
}

// errorTextOf(action) run by the user as that user logs in (the primary group
// and the group of players, no other rights) with the umask 022; nothing when
// the rights cannot be taken.
std::string asPlayer(const char* user, const std::function<void()>& action) {
    return test::inChild([&]() -> std::string {
        const passwd* player = ::getpwnam(user);
        const group* players = ::getgrnam(playersGroup);
        if (!player || !players)
            return "(no such player)";
        const gid_t groups[] = {player->pw_gid, players->gr_gid};
        if (::setgroups(2, groups) != 0 ||
            ::setresgid(player->pw_gid, player->pw_gid, player->pw_gid) != 0 ||
            ::setresuid(player->pw_uid, player->pw_uid, player->pw_uid) != 0)
            return "(rights not taken)";
        ::umask(022);
        return test::errorTextOf(action);
    });
}

struct Owner {
    mode_t mode;
    std::string group;
};
bool operator==(const Owner& a, const Owner& b) {
    return a.mode == b.mode && a.group == b.group;
}
void PrintTo(const Owner& o, std::ostream* os) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(o.mode));
    *os << mode << " " << o.group;
}

Owner ownerOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {0, "(missing)"};
    const group* g = ::getgrgid(st.st_gid);
    return {static_cast<mode_t>(st.st_mode & 07777), g ? g->gr_name : std::to_string(st.st_gid)};
}

void share(const fs::path& path, mode_t mode) {
    const group* players = ::getgrnam(playersGroup);
    ASSERT_TRUE(players);
    ASSERT_EQ(::chown(path.c_str(), 0, players->gr_gid), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

TEST(SharedInstall, TwoPlayersOfTheGroupPlayAndCopyInTurn) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "users can be made and taken on by root only";
    if (!ensurePlayer(playerA) || !ensurePlayer(playerB))
        GTEST_SKIP() << "the players cannot be made here (groupadd, useradd)";

    test::ProgramFolder program;
    for (int n : {2, 3})
        program.install(n);
    fs::remove_all(program.gameFolder(5));
    writeBytes(program.config(5), test::shippedConfig);
    // As the package's post-installation script leaves the folder.
    ::chmod(program.root().c_str(), 0755);
    share(program.root() / "data", 02775);
    share(program.dosboxFolder(), 02775);
    for (int n : {2, 3, 5})
        share(program.config(n), 0664);
    // A game to copy in, readable by all.
    test::TempDir sourceDir{"kx-shared-source"};
    const fs::path source = sourceDir.path() / "KX5";
    writeBytes(source / "SIERRA.EXE", "MZ game 5");
    writeBytes(source / "RESOURCE.000", "resources");
    ::chmod(sourceDir.path().c_str(), 0755);
    const std::string sourceFolder = (source / "").string();
    const Layout layout = program.layout();
    const auto play = [&](int n) {
        return [&layout, n] {
            const auto result = preparePlay(layout, n);
            if (result.message)
                throw Error(*result.message);
        };
    };
    const auto copy = [&] {
        ensureGameFolder(layout, 5);
        copyGame(sourceFolder, listSourceFiles(sourceFolder), layout, 5, nullptr);
    };
    const Owner shared{0664, playersGroup};

    EXPECT_EQ(asPlayer(playerA, play(2)), "");
    EXPECT_EQ(ownerOf(program.config(2)), shared);
    EXPECT_EQ(ownerOf(program.startScript()), shared); // made by the play

    EXPECT_EQ(asPlayer(playerB, play(2)), "");
    EXPECT_EQ(asPlayer(playerB, play(3)), "");
    EXPECT_EQ(asPlayer(playerA, play(3)), "");
    EXPECT_EQ(ownerOf(program.config(2)), shared);
    EXPECT_EQ(ownerOf(program.config(3)), shared);
    EXPECT_EQ(ownerOf(program.startScript()), shared);
    EXPECT_EQ(test::readBytes(program.config(3)), program.configAfterStart(3));
    EXPECT_EQ(test::readBytes(program.startScript()), program.startScriptFor(3));

    // A copies game 5 in, B copies it again over A's files.
    EXPECT_EQ(asPlayer(playerA, copy), "");
    EXPECT_EQ(ownerOf(program.gameFolder(5)), (Owner{02775, playersGroup}));
    EXPECT_EQ(ownerOf(program.gameFolder(5) / "SIERRA.EXE"), shared);
    writeBytes(source / "RESOURCE.000", "resources, version 2");
    EXPECT_EQ(asPlayer(playerB, copy), "");
    EXPECT_EQ(test::readBytes(program.gameFolder(5) / "RESOURCE.000"), "resources, version 2");
    EXPECT_EQ(ownerOf(program.gameFolder(5) / "RESOURCE.000"), shared);

    // A rewrite keeps a mode that shares less, too.
    share(program.config(2), 0640);
    ::chmod(program.config(2).c_str(), 0660);
    EXPECT_EQ(asPlayer(playerB, play(2)), "");
    EXPECT_EQ(ownerOf(program.config(2)), (Owner{0660, playersGroup}));
}

} // namespace
} // namespace kx
