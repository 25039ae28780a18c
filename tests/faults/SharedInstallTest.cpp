// Program folders that more than one user writes in, with real users and
// groups: the .deb's shared layout (data/ and data/_dosbox/ belong to a group
// of players, the configurations group-writable), and a player's own program
// folder that root writes in too. Whoever writes, a rewrite keeps the owner,
// group and mode of the file it replaces as far as the writer may give them,
// and what the launcher makes is given by its folder as the folder's owner
// would have it, so no user ever locks another out.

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
// A user outside the group of players, given access by access control lists.
constexpr const char* outsider = "kxoutsider";

// A user with a group of its own as the primary one, in the group of players
// when inGroup, made when missing; false when they cannot be made.
bool ensureUser(const char* user, bool inGroup = true) {
    if (!::getgrnam(playersGroup) &&
        std::system((std::string("groupadd ") + playersGroup + " 2>/dev/null").c_str()) != 0)
        return false;
    const std::string groups = inGroup ? std::string(" -G ") + playersGroup : "";
    if (!::getpwnam(user) &&
        std::system(("useradd -M -U -s /usr/sbin/nologin" + groups + " " + user + " 2>/dev/null")
                        .c_str()) != 0)
        return false;
    return ::getpwnam(user) != nullptr;
}

// errorTextOf(action) run with the umask 022 by the user as that user logs in
// (the primary group and the user's other groups, no other rights), or by root
// when user is null.
std::string as(const char* user, const std::function<void()>& action) {
    return test::inChild([&]() -> std::string {
        ::umask(022);
        if (user) {
            const passwd* player = ::getpwnam(user);
            if (!player)
                return "(no such user)";
            const gid_t primary = player->pw_gid;
            const uid_t uid = player->pw_uid;
            if (::initgroups(user, primary) != 0 || ::setresgid(primary, primary, primary) != 0 ||
                ::setresuid(uid, uid, uid) != 0)
                return "(rights not taken)";
        }
        return test::errorTextOf(action);
    });
}

struct Owner {
    std::string user;
    std::string group;
    mode_t mode;
};
bool operator==(const Owner& a, const Owner& b) {
    return a.user == b.user && a.group == b.group && a.mode == b.mode;
}
void PrintTo(const Owner& o, std::ostream* os) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(o.mode));
    *os << o.user << ":" << o.group << " " << mode;
}

Owner ownerOf(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return {"(missing)", "", 0};
    const passwd* u = ::getpwuid(st.st_uid);
    const group* g = ::getgrgid(st.st_gid);
    return {u ? u->pw_name : std::to_string(st.st_uid), g ? g->gr_name : std::to_string(st.st_gid),
            static_cast<mode_t>(st.st_mode & 07777)};
}

// Hands path to user (root when null) and group with mode.
void give(const fs::path& path, const char* user, const char* group, mode_t mode) {
    const passwd* u = user ? ::getpwnam(user) : nullptr;
    const struct group* g = ::getgrnam(group);
    ASSERT_TRUE(g && (u || !user)) << user << ":" << group;
    ASSERT_EQ(::lchown(path.c_str(), u ? u->pw_uid : 0, g->gr_gid), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A program folder with games 2 and 3 installed and game 5 shipped but not
// copied yet, and that game's folder elsewhere, readable by all, to copy in.
class SharedFolders : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "users can be made and taken on by root only";
        if (!ensureUser(playerA) || !ensureUser(playerB))
            GTEST_SKIP() << "the players cannot be made here (groupadd, useradd)";
        for (int n : {2, 3})
            program.install(n);
        fs::remove_all(program.gameFolder(5));
        writeBytes(program.config(5), test::shippedConfig);
        ::chmod(program.root().c_str(), 0755);
        writeBytes(source / "SIERRA.EXE", "MZ game 5");
        writeBytes(source / "RESOURCE.000", "resources");
        ::chmod(sourceDir.path().c_str(), 0755);
    }

    std::function<void()> play(int n) const {
        return [this, n] {
            const auto result = preparePlay(layout, n);
            if (result.message)
                throw Error(*result.message);
        };
    }
    // Copies game 5 in, as the find command does.
    std::function<void()> copy() const {
        return [this] {
            const std::string from = (source / "").string();
            ensureGameFolder(layout, 5);
            copyGame(from, listSourceFiles(from), layout, 5, nullptr);
        };
    }

    test::ProgramFolder program;
    const Layout layout = program.layout();
    test::TempDir sourceDir{"kx-shared-source"};
    const fs::path source = sourceDir.path() / "KX5";
};

// Root plays and copies a game in a player's own program folder, whose files
// and folders the player made with the umask 022, one configuration given to
// the player by another. Everything stays as it was or becomes the player's:
// the rewritten files keep their owners, and the start script, the new game
// folder and its files take the folder's owner and group. The player's next
// play and recopy work.
TEST_F(SharedFolders, RootWritingInAPlayersOwnFolderLeavesItsFilesToThePlayer) {
    give(program.root(), playerA, playerA, 0755);
    for (const auto& entry : fs::recursive_directory_iterator(program.root()))
        give(entry.path(), playerA, playerA, entry.is_directory() ? 0755 : 0644);
    give(program.config(3), playerB, playersGroup, 0664);

    EXPECT_EQ(as(nullptr, play(2)), "");
    EXPECT_EQ(as(nullptr, play(3)), "");
    EXPECT_EQ(as(nullptr, copy()), "");

    ASSERT_TRUE(fs::is_regular_file(program.startScript()));
    ASSERT_TRUE(fs::is_regular_file(program.gameFolder(5) / "SIERRA.EXE"));
    for (const auto& entry : fs::recursive_directory_iterator(program.root())) {
        const Owner expected = entry.path() == program.config(3)
                                   ? Owner{playerB, playersGroup, 0664}
                                   : Owner{playerA, playerA, entry.is_directory() ? 0755u : 0644u};
        EXPECT_EQ(ownerOf(entry.path()), expected) << entry.path();
    }
    EXPECT_EQ(test::readBytes(program.config(3)), program.configAfterStart(3));
    EXPECT_EQ(as(playerA, play(2)), "");
    EXPECT_EQ(as(playerA, copy()), "");
}

// The .deb's layout: data/ and data/_dosbox/ belong to root and the group of
// players, group-writable, with or without the set-group-id bit; the
// configurations are group-writable. Two players of that group, each with the
// umask 022, play and copy games in turn: a rewrite keeps the group and mode
// of the file it replaces (its owner is the writer's, who may give no other),
// and what the launcher makes is shared with the group as its folder is.
class SharedInstall : public SharedFolders, public ::testing::WithParamInterface<mode_t> {};

TEST_P(SharedInstall, TwoPlayersOfTheGroupPlayAndCopyInTurn) {
    const mode_t folderMode = GetParam();
    // As the package's post-installation script leaves the folder.
    give(program.root() / "data", nullptr, playersGroup, folderMode);
    give(program.dosboxFolder(), nullptr, playersGroup, folderMode);
    for (int n : {2, 3, 5})
        give(program.config(n), nullptr, playersGroup, 0664);
    const auto shared = [](const char* user) { return Owner{user, playersGroup, 0664}; };

    EXPECT_EQ(as(playerA, play(2)), "");
    EXPECT_EQ(ownerOf(program.config(2)), shared(playerA));
    EXPECT_EQ(ownerOf(program.startScript()), shared(playerA)); // made by the play

    EXPECT_EQ(as(playerB, play(2)), "");
    EXPECT_EQ(as(playerB, play(3)), "");
    EXPECT_EQ(as(playerA, play(3)), "");
    EXPECT_EQ(ownerOf(program.config(2)), shared(playerB));
    EXPECT_EQ(ownerOf(program.config(3)), shared(playerA));
    EXPECT_EQ(ownerOf(program.startScript()), shared(playerA));
    EXPECT_EQ(test::readBytes(program.config(3)), program.configAfterStart(3));
    EXPECT_EQ(test::readBytes(program.startScript()), program.startScriptFor(3));

    // A copies game 5 in, B copies it again over A's files.
    EXPECT_EQ(as(playerA, copy()), "");
    EXPECT_EQ(ownerOf(program.gameFolder(5)), (Owner{playerA, playersGroup, folderMode}));
    EXPECT_EQ(ownerOf(program.gameFolder(5) / "SIERRA.EXE"), shared(playerA));
    writeBytes(source / "RESOURCE.000", "resources, version 2");
    EXPECT_EQ(as(playerB, copy()), "");
    EXPECT_EQ(test::readBytes(program.gameFolder(5) / "RESOURCE.000"), "resources, version 2");
    EXPECT_EQ(ownerOf(program.gameFolder(5) / "RESOURCE.000"), shared(playerB));

    // A rewrite keeps a mode that shares less, too.
    give(program.config(2), nullptr, playersGroup, 0660);
    EXPECT_EQ(as(playerB, play(2)), "");
    EXPECT_EQ(ownerOf(program.config(2)), (Owner{playerB, playersGroup, 0660}));
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedInstall, ::testing::Values(02775, 0775),
                         [](const auto& info) {
                             return info.param & S_ISGID ? std::string("SetGroupId")
                                                         : std::string("WithoutSetGroupId");
                         });

// A folder that lets a player write a file but not replace it: one with the
// sticky bit where the file is another's, or one the player may not make
// files in. Replacing a file is the only way to write it without ever leaving
// it cut short, so play and copy refuse and change nothing. The box gives the
// system's text of the failed write (play: "Cannot create file" with the
// configuration's path; copy: "File access denied") and on the next line says
// that the folder does not allow replacing the file, naming both.
struct ClosedFolder {
    const char* name;
    bool copying;     // the recopy of game 5 over player A's files, else the play of game 2
    mode_t mode;      // of the folder, root's and the group's
    const char* file; // the first file replaced
};
void PrintTo(const ClosedFolder& c, std::ostream* os) {
    *os << c.name;
}

class FolderThatRefusesReplacing : public SharedFolders,
                                   public ::testing::WithParamInterface<ClosedFolder> {};

TEST_P(FolderThatRefusesReplacing, GivesTheSystemsTextThenTheReason) {
    const ClosedFolder& c = GetParam();
    give(program.root() / "data", nullptr, playersGroup, 02775);
    give(program.dosboxFolder(), nullptr, playersGroup, 02775);
    give(program.config(2), nullptr, playersGroup, 0664);
    ASSERT_EQ(as(playerA, copy()), "");
    const fs::path folder = c.copying ? program.gameFolder(5) : program.dosboxFolder();
    give(folder, nullptr, playersGroup, c.mode);
    const auto before = program.snapshot();

    const std::string systemsText =
        c.copying ? "File access denied" : "Cannot create file " + (folder / c.file).string();
    EXPECT_EQ(as(c.copying ? playerB : playerA, c.copying ? copy() : play(2)),
              systemsText + "\nПапка \"" + folder.string() + "\" не позволяет заменить файл \"" +
                  c.file + "\"");
    EXPECT_EQ(program.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FolderThatRefusesReplacing,
    ::testing::Values(ClosedFolder{"StickyDosboxFolder", false, 03775, "KX2.conf"},
                      ClosedFolder{"DosboxFolderNotWritable", false, 02755, "KX2.conf"},
                      ClosedFolder{"StickyGameFolder", true, 03775, "RESOURCE.000"},
                      ClosedFolder{"GameFolderNotWritable", true, 02755, "RESOURCE.000"}),
    [](const auto& info) { return std::string(info.param.name); });

// The find command where the player may not make the game's folder (data/ is
// root's and the group may only read it): the system's text, and the folder
// on the next line; nothing changes.
TEST_F(SharedFolders, AGameFolderThatCannotBeMadeIsNamedBelowTheSystemsText) {
    give(program.root() / "data", nullptr, playersGroup, 02755);
    const auto before = program.snapshot();

    EXPECT_EQ(as(playerA, copy()), "File access denied\n" + program.gameFolder(5).string());
    EXPECT_EQ(program.snapshot(), before);
}

// The output of a command run by the shell; nothing when it failed.
std::optional<std::string> outputOf(const std::string& command) {
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return std::nullopt;
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    return ::pclose(pipe) == 0 ? std::optional(text) : std::nullopt;
}

// The access control list of path, one entry a line, without its header.
std::string aclOf(const fs::path& path) {
    return outputOf("getfacl -cE '" + path.string() + "'").value_or("(no getfacl)");
}

// setfacl with arguments, on path.
bool setfacl(const std::string& arguments, const fs::path& path) {
    return outputOf("setfacl " + arguments + " '" + path.string() + "'").has_value();
}

// A shared install where access control lists give access to a user outside
// the group, and take away the group's write access to one configuration.
// A rewrite, by root, the owner or that user, keeps the file's list as it
// was: the user stays let in and the group kept out. A new file or folder in
// a folder whose list says what its new files get has exactly that, never a
// wider mask.
TEST_F(SharedFolders, AccessControlListsStayAsTheyWere) {
    if (!ensureUser(outsider, false))
        GTEST_SKIP() << "the outsider cannot be made here (useradd)";
    give(program.root() / "data", nullptr, playersGroup, 02775);
    give(program.dosboxFolder(), nullptr, playersGroup, 02775);
    writeBytes(program.startScript(), program.startScriptFor(3));
    const std::string fileAcl = "--set u::rw-,u:kxoutsider:rw-,g::r--,m::rw-,o::r--";
    for (const auto& file : {program.config(2), program.startScript()})
        give(file, playerA, playersGroup, 0644);
    if (!setfacl("-m u:kxoutsider:rwx", program.dosboxFolder()) ||
        !setfacl(fileAcl, program.config(2)) || !setfacl(fileAcl, program.startScript()))
        GTEST_SKIP() << "access control lists cannot be set here (setfacl)";
    const std::string configAcl = aclOf(program.config(2));
    ASSERT_NE(configAcl.find("user:kxoutsider:rw-"), std::string::npos) << configAcl;

    EXPECT_EQ(as(nullptr, play(2)), "");
    EXPECT_EQ(as(playerA, play(2)), "");
    for (const auto& file : {program.config(2), program.startScript()}) {
        EXPECT_EQ(aclOf(file), configAcl) << file;
        EXPECT_EQ(ownerOf(file), (Owner{playerA, playersGroup, 0664})) << file;
    }
    EXPECT_EQ(as(playerB, play(2)), "Cannot create file " + program.config(2).string());
    EXPECT_EQ(as(outsider, play(2)), "");
    EXPECT_EQ(test::readBytes(program.config(2)), program.configAfterStart(2));

    // The game folder and its files made by the copy: the mask of the folder's
    // list for new files, r-x, holds; the umask does not count.
    ASSERT_TRUE(setfacl("-m d:u::rwx,d:u:kxoutsider:rwx,d:g::rwx,d:m::r-x,d:o::r-x",
                        program.root() / "data"));
    EXPECT_EQ(as(playerA, copy()), "");
    EXPECT_EQ(aclOf(program.gameFolder(5)),
              "user::rwx\nuser:kxoutsider:rwx\ngroup::rwx\nmask::r-x\nother::r-x\n"
              "default:user::rwx\ndefault:user:kxoutsider:rwx\ndefault:group::rwx\n"
              "default:mask::r-x\ndefault:other::r-x\n\n");
    EXPECT_EQ(aclOf(program.gameFolder(5) / "SIERRA.EXE"),
              "user::rw-\nuser:kxoutsider:rwx\ngroup::rwx\nmask::r--\nother::r--\n\n");
}

} // namespace
} // namespace kx
