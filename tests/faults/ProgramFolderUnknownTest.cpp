// The program folder when the system cannot tell the executable's path: with
// /proc not mounted (here in a mount namespace of a child process) the
// launcher has no program folder at all, rather than one guessed from the
// current folder, and the program shows its message instead (src/app/main.cpp).

#include "ChildProcess.h"
#include "TempDir.h"

#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace kx {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFolderUnknown, WithoutProcTheLauncherHasNoProgramFolder) {
    ASSERT_TRUE(Layout::ofRunningProgram().has_value());
    // A current folder with a data tree: the folder that was guessed before.
    test::TempDir current{"kx-current"};
    test::writeBytes(current.path() / "data" / "_dosbox" / "KX2.conf", "[autoexec]\r\n");
    const auto end = test::runInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0)
            test::skipChild("/proc cannot be taken away here");
        fs::current_path(current.path());
        EXPECT_EQ(platform::executablePath(), std::nullopt);
        EXPECT_FALSE(Layout::ofRunningProgram().has_value());
    });
    if (end == test::ChildEnd::Skipped)
        GTEST_SKIP() << "/proc cannot be taken away here";
    EXPECT_EQ(end, test::ChildEnd::Passed);
}

TEST(ProgramFolderUnknown, TheMessageSaysSoAndThatNothingChanges) {
    EXPECT_EQ(programFolderUnknownMessage(),
              "Не удалось узнать, в какой папке лежит программа: система не сообщила путь к её "
              "файлу.\r\n\r\nПрограмма закроется, ничего не изменив.");
}

} // namespace
} // namespace kx
