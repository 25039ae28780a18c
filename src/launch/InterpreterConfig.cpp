/*
 * Brings a game's RESOURCE.CFG into the state its table entry asks for. adjustInterpreterConfig
 * chooses the edit and does the file access, while the sound-driver functions work on the lines in
 * memory.
 */
#include "launch/InterpreterConfig.h"

#include "catalogue/GameTable.h"

namespace kx {

const std::array<std::string_view, 18> Game6InterpreterText = {
    " videoDrv  = VESA.DRV",
    " soundDrv  = GENMIDI.DRV",
    " audioDrv  = DACBLAST.DRV",
    " joyDrv    = NO",
    " mouseDrv  = NONE",
    " memoryDrv = NONE",
    " minMemory = 1600k",
    " brightness= 0",
    " language  = 1",
    " minCPU    = 386",
    " CD        = NO",
    " ",
    " resMap=\\",
    " resAUD=\\",
    " resSFX=\\",
    " patchDir=\\",
    " movieDir=\\MOVIES",
    " robot=\\ROBOTS",
};

int findSoundDriverLine(const LineList& config) {
    constexpr std::string_view key = "soundDrv";
    for (int i = 0; i < config.count(); ++i) {
        const std::string_view line = config[i];
        // The key may begin at index 0, 1 or 2: " soundDrv  = GENMIDI.DRV" matches at 1, while
        // three leading blanks do not match. The comparison is case-sensitive, and the size test
        // comes first because substr throws when the offset lies beyond the end of a short line.
        for (std::size_t offset = 0; offset <= 2; ++offset)
            if (line.size() >= offset + key.size() && line.substr(offset, key.size()) == key)
                return i;
    }
    return -1;
}

void setSoundDriverLine(LineList& config) {
    const int line = findSoundDriverLine(config);
    if (line < 0) {
        config.add(std::string(SoundDriverReplacement));
    } else {
        // Inserting at the index just freed keeps the line's place and the order of the others.
        config.remove(line);
        config.insert(line, std::string(SoundDriverReplacement));
    }
}

void adjustInterpreterConfig(const Layout& layout, int n) {
    LineList config;
    switch (GameInterpreterEdit.at(n)) {
    case InterpreterEdit::SoundDriverLine: {
        const std::string path = layout.interpreterConfig(n);
        config.loadFromFile(path);
        setSoundDriverLine(config);
        config.saveToFile(path);
        break;
    }
    // The existing file is not loaded, so none of its settings carry over; the saved text comes
    // from the fixed lines alone.
    case InterpreterEdit::WholeFile:
        for (std::string_view line : Game6InterpreterText)
            config.add(std::string(line));
        config.saveToFile(layout.interpreterConfig(n));
        break;
    case InterpreterEdit::None:
        break;
    }
}

} // namespace kx
