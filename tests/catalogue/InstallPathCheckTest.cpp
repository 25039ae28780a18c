// The check of the program folder at start-up: Russian letters, and the
// characters that cannot stand in DOSBox's mount line, stop the launcher.

#include "catalogue/InstallPathCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kx {
namespace {

const std::string advice = "\r\n\r\nПоложите программу в папку например C:\\Games";

// The message for a path with Russian letters; quoted is the quoted part as
// message-box text, with "&" before the underlined letter.
std::string russianLettersMessage(const std::string& quoted) {
    return "В пути замечены русские буквы \"" + quoted +
           "\" - из-за особенностей DosBox, игры не будут работать." + advice;
}

TEST(InstallPathCheck, TheFullMessageForAFolderWithRussianLetters) {
    EXPECT_EQ(installPathMessage("D:\\Игры\\Launcher\\"),
              "В пути замечены русские буквы \"D:\\&И\" - из-за особенностей DosBox, игры не "
              "будут работать.\r\n\r\nПоложите программу в папку например C:\\Games");
}

struct PathRow {
    const char* appPath;
    const char* quoted; // nullptr: the path passes
};

TEST(InstallPathCheck, StopsAtTheFirstRussianLetterOnly) {
    const PathRow rows[] = {
        {"C:\\Games\\Launcher\\", nullptr},
        {"C:\\", nullptr},
        {"/home/user/games/kx/", nullptr},
        {"C:\\Program Files (x86)\\KX 100% ^fun^\\", nullptr},
        // The path up to the letter, the letter underlined, nothing after it.
        {"D:\\Игры\\Launcher\\", "D:\\&И"},
        {"/home/user/игры/", "/home/user/&и"},
        {"Ёлка\\", "&Ё"},
        // The last letter of the list.
        {"C:\\Games\\Launcher Ю\\", "C:\\Games\\Launcher &Ю"},
        // Letters of other alphabets pass: Ukrainian і, ї, є, ґ, Belarusian ў,
        // Latin é, Greek α, and a character outside the Basic Multilingual Plane.
        {"C:\\Ії є ґ ў\\Café α 🎮\\", nullptr},
        // ... and the first Russian letter after them is caught.
        {"C:\\Ігри\\", "C:\\І&г"},
        {"C:\\Café\\Жуки\\", "C:\\Café\\&Ж"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.appPath);
        const auto message = installPathMessage(row.appPath);
        if (row.quoted == nullptr)
            EXPECT_EQ(message, std::nullopt);
        else
            EXPECT_EQ(message, russianLettersMessage(row.quoted));
    }
}

TEST(InstallPathCheck, EveryRussianLetterInBothCasesIsCaught) {
    const std::string alphabet = "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
                                 "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
    int letters = 0;
    for (std::size_t pos = 0; pos < alphabet.size(); pos += 2, ++letters) {
        const std::string letter = alphabet.substr(pos, 2); // two bytes each in UTF-8
        SCOPED_TRACE(letter);
        EXPECT_EQ(installPathMessage("C:\\x" + letter + "y\\"),
                  russianLettersMessage("C:\\x&" + letter));
    }
    EXPECT_EQ(letters, 66);
}

TEST(InstallPathCheck, AnAmpersandOfThePathIsShownAsItIs) {
    // Doubled, so that only the marker before the Russian letter underlines.
    EXPECT_EQ(installPathMessage("C:\\A&B\\Игры\\"), russianLettersMessage("C:\\A&&B\\&И"));
    EXPECT_EQ(installPathMessage("C:\\R&&D\\&Я\\"), russianLettersMessage("C:\\R&&&&D\\&&&Я"));
    // An ampersand alone is no reason to stop.
    EXPECT_EQ(installPathMessage("C:\\A&B\\"), std::nullopt);
}

struct RefusedRow {
    const char* appPath;
    const char* shownBefore; // the path before the refused character, as shown
};

TEST(InstallPathCheck, RefusesACharacterThatCannotStandInTheMountLine) {
    const RefusedRow rows[] = {
        {"C:\\Say \"Hi\"\\", "C:\\Say "},
        {"/home/user/a\rb/", "/home/user/a"},
        {"/home/user/a\nb/", "/home/user/a"},
        // Every other control character too: DOSBox drops them from the mount
        // line and mounts another folder.
        {"/home/user/a\tb/", "/home/user/a"},
        {"/home/user/\001b/", "/home/user/"},
        {"/home/user/a\x1b[31mb/", "/home/user/a"},
        {"C:\\A&B\\x\037y\\", "C:\\A&&B\\x"},
        {"\"/", ""},
        {"C:\\A&B\\\"x\\", "C:\\A&&B\\"},
        // The first offending character decides, whatever its kind.
        {"C:\\\"Игры\\", "C:\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.appPath);
        const auto message = installPathMessage(row.appPath);
        ASSERT_TRUE(message.has_value());
        // The path shows up to the refused character, between double-quotes.
        const std::string quoted = std::string(1, '"').append(row.shownBefore).append(1, '"');
        EXPECT_NE(message->find(quoted), std::string::npos) << *message;
        // Nothing of the path after it, and no line break but the advice's.
        EXPECT_TRUE(message->ends_with(advice)) << *message;
        EXPECT_EQ(message->find_first_of("\r\n"), message->size() - advice.size()) << *message;
        EXPECT_EQ(message->find("Игры"), std::string::npos) << *message;
        EXPECT_EQ(message->find("Hi"), std::string::npos) << *message;
        EXPECT_EQ(std::count_if(message->begin(), message->end(),
                                [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                  4)
            << "no control character of the path is shown: " << *message;
    }
    // The blank, the first character after them, passes.
    EXPECT_EQ(installPathMessage("/home/user/ /"), std::nullopt);
    // A Russian letter before the refused character is reported as a Russian letter.
    EXPECT_EQ(installPathMessage("C:\\Я\"\\"), russianLettersMessage("C:\\&Я"));
}

} // namespace
} // namespace kx
