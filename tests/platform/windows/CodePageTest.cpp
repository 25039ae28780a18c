// How a folder is named in the texts for DOSBox (the ANSI code page) and for
// the command interpreter (the OEM code page): by its own path where the code
// page has each of its characters, otherwise by its short (8.3) name, never
// by a best-fit look-alike. Run in the players' code pages (1251, 866) and in
// the English ones (1252, 437).

#include "WindowsFiles.h"

#include "platform/Platform.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace kx::test {
namespace {

namespace fs = std::filesystem;
using platform::TextReader;

// A character of a folder name, and whether each code page has it.
struct CharacterRow {
    const char* label;
    const char* character; // UTF-8; the first one is the first a code page may lack
    bool in1251;
    bool in866;
    bool in1252;
    bool in437;
};

const CharacterRow characters[] = {
    {"e acute", "é", false, false, true, true},
    {"u umlaut", "ü", false, false, true, true},
    {"em dash", "—", true, false, true, false},
    {"right single quote", "’", true, false, true, false},
    {"numero sign", "№", true, true, false, false},
    {"guillemets", "«»", true, false, true, true},
    {"CJK", "游", false, false, false, false},
    {"emoji", "🎮", false, false, false, false},
};

UINT codePageOf(TextReader reader) {
    return reader == TextReader::Program ? ::GetACP() : ::GetOEMCP();
}

bool has(const CharacterRow& row, UINT codePage) {
    switch (codePage) {
    case 1251:
        return row.in1251;
    case 866:
        return row.in866;
    case 1252:
        return row.in1252;
    case 437:
        return row.in437;
    default:
        ADD_FAILURE() << "no expectations for code page " << codePage;
        return false;
    }
}

// The first character of the row, UTF-8.
std::string firstCharacter(const CharacterRow& row) {
    const std::wstring text = toUtf16(row.character);
    return toUtf8(text.substr(0, IS_HIGH_SURROGATE(text[0]) ? 2 : 1));
}

// Bytes of a code page, read back as the reader reads them.
std::string readAs(std::string_view bytes, UINT codePage) {
    const int size = static_cast<int>(bytes.size());
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    text.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), size)));
    return toUtf8(text);
}

const TextReader readers[] = {TextReader::Program, TextReader::Interpreter};

const char* nameOf(TextReader reader) {
    return reader == TextReader::Program ? "DOSBox" : "command interpreter";
}

// Each folder beside its ASCII look-alike ("Games-KX"), which must never be
// the one named.
class ExactPathTest : public ::testing::Test {
protected:
    std::string folderWith(const CharacterRow& row) const {
        const std::string folder = m_dir.withSeparator() + "Games" + row.character + "KX";
        fs::create_directories(u8path(folder));
        return folder;
    }
    void SetUp() override { fs::create_directories(u8path(m_dir.withSeparator() + "Games-KX")); }

    TempDir m_dir{"kx-codepage"};
};

TEST_F(ExactPathTest, AFolderIsNamedByItsPathOrByItsShortNameNeverByALookAlike) {
    for (const TextReader reader : readers) {
        const UINT codePage = codePageOf(reader);
        for (const auto& row : characters) {
            SCOPED_TRACE(std::string(row.label) + " for the " + nameOf(reader) + ", code page " +
                         std::to_string(codePage));
            const std::string folder = folderWith(row);
            const auto text = platform::exactPath(reader, folder);
            ASSERT_TRUE(text);
            const std::string read = readAs(*text, codePage);
            EXPECT_TRUE(platform::sameFile(read, folder)) << read;
            if (has(row, codePage)) {
                EXPECT_EQ(read, folder);
                EXPECT_EQ(platform::firstMissingCharacter(reader, folder), "");
            } else {
                EXPECT_NE(read.find('~'), std::string::npos) << read << " is no short name";
                EXPECT_EQ(platform::firstMissingCharacter(reader, folder), firstCharacter(row));
            }
        }
    }
}

TEST_F(ExactPathTest, WithoutShortNamesAFolderTheCodePageCannotSayIsNotNamed) {
    const NoShortNames noShortNames;
    for (const TextReader reader : readers) {
        const UINT codePage = codePageOf(reader);
        for (const auto& row : characters) {
            SCOPED_TRACE(std::string(row.label) + " for the " + nameOf(reader) + ", code page " +
                         std::to_string(codePage));
            const auto text = platform::exactPath(reader, folderWith(row));
            if (has(row, codePage))
                EXPECT_TRUE(text);
            else
                EXPECT_FALSE(text) << readAs(*text, codePage);
        }
    }
}

TEST_F(ExactPathTest, AFolderThatIsNotThereHasNoShortName) {
    const std::string missing = m_dir.withSeparator() + "游戏";
    EXPECT_FALSE(platform::exactPath(TextReader::Program, missing));
    EXPECT_EQ(platform::exactPath(TextReader::Program, m_dir.withSeparator() + "Games KX"),
              m_dir.withSeparator() + "Games KX");
}

} // namespace
} // namespace kx::test
