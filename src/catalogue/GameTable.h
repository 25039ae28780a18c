#pragma once

#include <array>
#include <string_view>

// The six games. Every table is indexed by the game number 1..GameCount; entry
// 0 is unused, so GameDir[n] reads as the game's folder.
namespace kx {

inline constexpr int GameCount = 6;

using GameTexts = std::array<std::string_view, GameCount + 1>;

// Folder of each game below data/.
inline constexpr GameTexts GameDir = {"", "KX1v", "KX2", "KX3", "KX4", "KX5", "KX6"};

// The program that starts each game inside DOSBox; also its presence marker.
inline constexpr GameTexts GameExe = {
    "", "SCIDHUV.EXE", "START.COM", "SCIV.EXE", "NEWSCIV.EXE", "SIERRA.EXE", "SIERRA.EXE"};

// Caption of each row's title; "&&" shows as one "&".
inline constexpr GameTexts GameTitle = {"",         "KX1 VGA",  "KX2 EGA", "KX3 EGA (eng)",
                                        "KX4 D&&K", "KX5 D&&K", "KX6"};

// What follows GameExe[n] on the game's command line inside DOSBox.
inline constexpr GameTexts GameRunArguments = {"", "", "", "", "", "", " -o resource.cfg"};

// What the play command does to the game interpreter's own configuration,
// RESOURCE.CFG in the game folder: nothing, its sound-driver line set, or
// the whole file written.
enum class InterpreterEdit { None, SoundDriverLine, WholeFile };
inline constexpr std::array<InterpreterEdit, GameCount + 1> GameInterpreterEdit = {
    InterpreterEdit::None,     InterpreterEdit::SoundDriverLine, InterpreterEdit::None,
    InterpreterEdit::None,     InterpreterEdit::SoundDriverLine, InterpreterEdit::None,
    InterpreterEdit::WholeFile};

// The game's archive below files/ on the games web site, for the games with a
// direct download link; "" for the others.
inline constexpr GameTexts GameArchive = {"", "", "KX2ega_Vornik_RUS.rar", "Vornik_KX3_eng.rar", "",
                                          "", ""};

constexpr bool isGameNumber(long long n) {
    return n >= 1 && n <= GameCount;
}

} // namespace kx
