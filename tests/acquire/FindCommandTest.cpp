// The find command on real folders, with a window that answers its dialog
// from a list and runs the copy on a thread of its own.

#include "acquire/FindCommand.h"
#include "catalogue/Paths.h"
#include "common/Errors.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
#include "Restrictions.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kx {
namespace {

namespace fs = std::filesystem;
using namespace test; // the folders, files and error texts of the test helpers

// The window as the find command sees it: the dialog confirms the next of
// `answers` (nothing: cancelled) and keeps the last confirmed name; the work
// runs on a thread of its own.
class AnsweringWindow : public FindCommandWindow {
public:
    std::deque<std::optional<std::string>> answers;
    std::vector<std::string> filters; // one per opening of the dialog
    std::vector<std::string> messages;
    std::vector<int> progress;
    bool progressOffTheCallersThread = true;
    std::function<void()> beforeWork; // runs before the work starts

    bool chooseFile(std::string_view filter) override {
        filters.emplace_back(filter);
        std::optional<std::string> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        if (answer)
            m_chosen = *answer;
        return answer.has_value();
    }
    std::string chosenFile() const override { return m_chosen; }
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void runOffGuiThread(const std::function<void()>& work) override {
        if (beforeWork)
            beforeWork();
        const std::thread::id caller = std::this_thread::get_id();
        std::exception_ptr error;
        std::thread thread([&] {
            m_workThread = std::this_thread::get_id();
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        });
        thread.join();
        progressOffTheCallersThread = m_workThread != caller && m_offThreadSoFar;
        if (error)
            std::rethrow_exception(error);
    }
    void reportProgress(int percent) override {
        m_offThreadSoFar = m_offThreadSoFar && std::this_thread::get_id() == m_workThread;
        progress.push_back(percent);
    }

private:
    std::string m_chosen;
    std::thread::id m_workThread;
    bool m_offThreadSoFar = true;
};

// The path of file as the system's own dialog gives it: the system's separators.
std::string dialogPath(const fs::path& file) {
    return fs::path(file).make_preferred().string();
}

class FindCommand : public ::testing::Test {
protected:
    test::ProgramFolder folder;
    test::TempDir source{"kx-source"};
    AnsweringWindow window;

    // A file in the source folder holding its own name.
    fs::path put(const std::string& name) {
        writeBytes(source.path() / name, name);
        return source.path() / name;
    }
};

TEST_F(FindCommand, TheExactProgramNameCopiesItsFolderWithProgress) {
    put("RESOURCE.000");
    put("RESOURCE.CFG");
    window.answers = {dialogPath(put("SCIDHUV.EXE"))};

    findOnPc(folder.layout(), 1, window);

    EXPECT_EQ(window.filters, std::vector<std::string>{"SCIDHUV.EXE"});
    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(window.progress, (std::vector<int>{0, 50, 100}));
    EXPECT_TRUE(window.progressOffTheCallersThread);
    for (const char* name : {"RESOURCE.000", "RESOURCE.CFG", "SCIDHUV.EXE"})
        EXPECT_EQ(readBytes(folder.gameFolder(1) / name), name);
}

// What the dialog answered, and what the command then does: copy or not, and
// the message, which depends on the dialog's name alone.
TEST_F(FindCommand, OnlyAnExistingFileOfTheExactNameIsCopiedFrom) {
    struct Case {
        const char* what;
        std::optional<std::string> answer; // under the source folder; nothing: cancel
        bool copies;
        bool message;
    };
    const Case cases[] = {
        {"exact name", "SIERRA.EXE", true, false},
        {"other letter case", "sierra.exe", false, true},
        {"other program", "START.COM", false, true},
        {"exact name, no such file", "gone/SIERRA.EXE", false, false},
        {"a folder of the exact name", "sub/SIERRA.EXE/", false, true},
        {"cancelled", std::nullopt, false, true},
    };
    put("sierra.exe");
    put("START.COM");
    fs::create_directories(source.path() / "sub" / "SIERRA.EXE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ProgramFolder fresh;
        put("SIERRA.EXE");
        AnsweringWindow answering;
        if (c.answer)
            answering.answers = {dialogPath(source.path() / *c.answer)};
        else
            answering.answers = {std::nullopt};

        findOnPc(fresh.layout(), 5, answering);

        EXPECT_TRUE(fs::is_directory(fresh.gameFolder(5))); // made before the dialog, kept
        EXPECT_EQ(fs::exists(fresh.gameFolder(5) / "SIERRA.EXE"), c.copies);
        if (!c.copies) {
            EXPECT_TRUE(fs::is_empty(fresh.gameFolder(5)));
        }
        EXPECT_EQ(answering.messages, c.message
                                          ? std::vector<std::string>{"Нужно выбрать SIERRA.EXE"}
                                          : std::vector<std::string>{});
        fs::remove(source.path() / "SIERRA.EXE");
    }
}

// The dialog keeps its name: a cancel after an exact choice for a game of the
// same program name says nothing.
TEST_F(FindCommand, ACancelIsJudgedByTheRememberedName) {
    const std::string program = dialogPath(put("SIERRA.EXE"));
    window.answers = {program, std::nullopt, std::nullopt};

    findOnPc(folder.layout(), 5, window);
    findOnPc(folder.layout(), 6, window);
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(fs::is_empty(folder.gameFolder(6)));

    findOnPc(folder.layout(), 1, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{"Нужно выбрать SCIDHUV.EXE"});
}

// The dialog gives the system's own form of the path; a folder with a blank,
// and on Windows backslashes and the drive, as in C:\Some Folder\SIERRA.EXE.
TEST_F(FindCommand, TakesTheDialogsPathOfTheSystem) {
    const fs::path someFolder = source.path() / "Some Folder";
    writeBytes(someFolder / "RESOURCE.MAP", "map");
    writeBytes(someFolder / "SIERRA.EXE", "program");
    window.answers = {dialogPath(someFolder / "SIERRA.EXE")};
    if (nativePathStyle() == PathStyle::Windows) { // what the Windows dialog gives
        ASSERT_NE(window.answers.front()->find(":\\"), std::string::npos)
            << *window.answers.front();
    }

    findOnPc(folder.layout(), 6, window);

    EXPECT_TRUE(window.messages.empty());
    EXPECT_EQ(entriesOf(folder.gameFolder(6)),
              (std::vector<std::string>{"RESOURCE.MAP", "SIERRA.EXE"}));
}

// The folder is listed once, before the first file: a file that comes
// meanwhile is not copied.
TEST_F(FindCommand, ListsTheFolderOnceBeforeCopying) {
    put("A");
    window.answers = {dialogPath(put("START.COM"))};
    window.beforeWork = [&] { put("B"); };

    findOnPc(folder.layout(), 2, window);

    EXPECT_EQ(entriesOf(folder.gameFolder(2)), (std::vector<std::string>{"A", "START.COM"}));
}

// A chosen program that is itself hidden is not among the listed files; with
// nothing else listed nothing is copied, and nothing is said.
TEST_F(FindCommand, AHiddenProgramAloneCopiesNothingAndSaysNothing) {
    const fs::path program = put("SIERRA.EXE");
    if (!test::makeHidden(program))
        GTEST_SKIP() << "a file named SIERRA.EXE cannot be hidden on this system";
    window.answers = {dialogPath(program)};

    findOnPc(folder.layout(), 5, window);

    EXPECT_TRUE(fs::is_empty(folder.gameFolder(5)));
    EXPECT_TRUE(window.messages.empty());
    EXPECT_TRUE(window.progress.empty());
}

TEST_F(FindCommand, WithoutTheDataFolderFailsBeforeTheDialog) {
    fs::remove_all(folder.root() / "data");
    window.answers = {dialogPath(put("SCIV.EXE"))};

    EXPECT_EQ(errorTextOf([&] { findOnPc(folder.layout(), 3, window); }),
              "Invalid filename\n" + folder.layout().gameFolder(3));
    EXPECT_TRUE(window.filters.empty());
    EXPECT_TRUE(window.messages.empty());
    EXPECT_FALSE(fs::exists(folder.root() / "data"));
}

} // namespace
} // namespace kx
