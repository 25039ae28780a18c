/*
 * Builds a program folder on the real disk and works out the texts that a start should leave in
 * it. The constructor makes only the DOSBox folder; installing, shipping configurations and
 * uninstalling then change the tree, while the functions for the state after a start and for the
 * start script compute their text without touching the disk. Game numbers index the tables below
 * directly, so they must lie in 1 to 6.
 */
#include "ProgramFolder.h"

#include "launch/DosboxConfig.h"
#include "platform/Platform.h"

#include <cstdint>

namespace kx::test {

namespace fs = std::filesystem;

// Entry 0 only shifts the games to 1..6; its dir is null, so no path may be built from it.
const GameFacts gameFacts[7] = {{}, {"KX1v"}, {"KX2"}, {"KX3"}, {"KX4"}, {"KX5"}, {"KX6"}};

namespace {
// Games 5 and 6 share a file name; their separate folders keep the markers apart.
const char* const startingProgram[7] = {
    "", "SCIDHUV.EXE", "START.COM", "SCIV.EXE", "NEWSCIV.EXE", "SIERRA.EXE", "SIERRA.EXE"};
} // namespace

const std::string_view shippedConfigHead = "[sdl]\r\n"
                                           "fullscreen=false\r\n"
                                           "\r\n"
                                           "[dosbox]\r\n"
                                           "machine=svga_s3\r\n"
                                           "memsize=16\r\n"
                                           "\r\n"
                                           "[autoexec]\r\n"
                                           "# The launcher writes the lines below.\r\n";

// Built at run time, so the static initialisers of other source files must not rely on it.
const std::string shippedConfig = std::string(shippedConfigHead) + "@echo off\r\n"
                                                                   "rem mount the game here\r\n"
                                                                   "rem and start it\r\n";

const std::string_view installedInterpreterConfig = "videoDrv=VGA320.DRV\r\n"
                                                    "soundDrv=ADL.DRV\r\n"
                                                    "audioDrv=DACBLAST.DRV\r\n"
                                                    "resMap=.\r\n";

const std::string_view game6InterpreterConfig = " videoDrv  = VESA.DRV\r\n"
                                                " soundDrv  = GENMIDI.DRV\r\n"
                                                " audioDrv  = DACBLAST.DRV\r\n"
                                                " joyDrv    = NO\r\n"
                                                " mouseDrv  = NONE\r\n"
                                                " memoryDrv = NONE\r\n"
                                                " minMemory = 1600k\r\n"
                                                " brightness= 0\r\n"
                                                " language  = 1\r\n"
                                                " minCPU    = 386\r\n"
                                                " CD        = NO\r\n"
                                                " \r\n"
                                                " resMap=\\\r\n"
                                                " resAUD=\\\r\n"
                                                " resSFX=\\\r\n"
                                                " patchDir=\\\r\n"
                                                " movieDir=\\MOVIES\r\n"
                                                " robot=\\ROBOTS\r\n";

// m_dir is declared before m_root and so exists when m_root is derived from it. Going through
// u8string makes the path read the bytes as UTF-8 instead of the system's narrow encoding.
ProgramFolder::ProgramFolder(std::string_view subfolder)
    : m_root(subfolder.empty()
                 ? m_dir.path()
                 : m_dir.path() / fs::path(std::u8string(subfolder.begin(), subfolder.end()))) {
    fs::create_directories(dosboxFolder());
    // On Windows DOSBox comes with the program, in the DOSBox folder (here by
    // its name only: a test that runs it puts a program there); elsewhere it
    // is the system's.
    if (nativePathStyle() == PathStyle::Windows)
        writeBytes(dosboxFolder() / "dosbox.exe", programImageHeader());
}

Layout ProgramFolder::layout() const {
    // Joining with an empty path adds the trailing separator.
    const std::u8string root = (m_root / "").u8string(); // UTF-8, as the launcher keeps paths
    return Layout(std::string(root.begin(), root.end()), nativePathStyle());
}

fs::path ProgramFolder::marker(int n) const {
    return gameFolder(n) / startingProgram[n];
}

// Removes the marker alone and leaves both configurations in place. A marker that is already gone
// is no error.
void ProgramFolder::uninstall(int n) {
    fs::remove(marker(n));
}

void ProgramFolder::shipConfigs() {
    for (int n = 1; n <= 6; ++n)
        writeBytes(config(n), shippedConfig);
}

fs::path ProgramFolder::config(int n) const {
    return dosboxFolder() / (std::string(gameFacts[n].dir) + ".conf");
}

fs::path ProgramFolder::gameFolder(int n) const {
    return root() / "data" / gameFacts[n].dir;
}

void ProgramFolder::install(int n) {
    writeBytes(marker(n), "MZ");
    writeBytes(interpreterConfig(n), installedInterpreterConfig);
    writeBytes(config(n), shippedConfig);
}

void ProgramFolder::installAll() {
    for (int n = 1; n <= 6; ++n)
        install(n);
}

// Keeps the shipped head byte for byte and puts three lines in place of the placeholders: for game
// 2 the mount of data/KX2, then "c:", then runLine(2).
std::string ProgramFolder::configAfterStart(int n) const {
    return std::string(shippedConfigHead) + "mount c \"" + gameFolder(n).string() + "\"\r\nc:\r\n" +
           runLine(n) + "\r\n";
}

// The script names the configuration without a folder, so the change into the DOSBox folder has to
// come first. On Windows, /d makes cd switch the drive as well. Lines end in CR LF on both
// systems.
std::string ProgramFolder::startScriptFor(int n) const {
    // The temporary folder holds no "%" to double.
    const std::string cd = nativePathStyle() == PathStyle::Windows
                               ? "cd /d \"" + dosboxFolder().string() + "\\\""
                               : "cd \"" + dosboxFolder().string() + "/\"";
    return cd + "\r\ndosbox -conf " + gameFacts[n].dir + ".conf\r\n";
}

// Games 1 and 4 differ from the installed text in one line, soundDrv, which goes from ADL.DRV to
// SNDBLAST.DRV. Game 6 gets a wholly different text, and games 2, 3 and 5 keep the installed one.
std::string ProgramFolder::interpreterConfigAfterStart(int n) const {
    switch (n) {
    case 1:
    case 4:
        return "videoDrv=VGA320.DRV\r\n"
               "soundDrv=SNDBLAST.DRV\r\n"
               "audioDrv=DACBLAST.DRV\r\n"
               "resMap=.\r\n";
    case 6:
        return std::string(game6InterpreterConfig);
    default:
        return std::string(installedInterpreterConfig);
    }
}

std::string programImageHeader(unsigned machine) {
    // The DOS header, whose last field (at 0x3C) is where the PE header
    // starts, then the PE signature and the file header's machine.
    std::string image(0x80 + 24, '\0');
    image[0] = 'M';
    image[1] = 'Z';
    // The offset is a four-byte little-endian field; 0x80 fits in its lowest byte and the other
    // three stay zero.
    image[0x3C] = '\x80';
    // The explicit length keeps the two nulls of the signature, at the first of which a plain
    // literal would end.
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    // Low byte first: 0x8664 is stored as 0x64, 0x86.
    image[0x84] = static_cast<char>(machine & 0xFF);
    image[0x85] = static_cast<char>(machine >> 8);
    return image;
}

std::string randomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    // The start value is fixed, so a shorter result is a prefix of a longer one. It must not be
    // zero, because xorshift would then yield zeros forever.
    std::uint32_t state = 0x9E3779B9u;
    for (char& byte : bytes) {
        state ^= state << 13; // xorshift
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

} // namespace kx::test
