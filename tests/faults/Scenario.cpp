/*
 * Builds a program folder whose content is known byte for byte, and later tells from the folder
 * alone how far a command got. The constructor of a concrete command writes the files that must
 * stay alone, lists the files the command writes with their old and new content, and ends with
 * finishSetUp, which lays out the old state and records the rest. After that, arrange, run and
 * examine can be repeated as long as those other files are intact. The order of the list matters:
 * examine expects the new files to form an unbroken run from its front.
 */
#include "Scenario.h"

#include "ProgramFolder.h"
#include "TempDir.h"

#include "acquire/CopyGame.h"
#include "launch/DosboxConfig.h"
#include "launch/PlayCommand.h"
#include "platform/Platform.h"

#include <random>
#include <set>
#include <stdexcept>
#include <utility>

namespace kx::test {

namespace fs = std::filesystem;

namespace {

const std::string temporarySuffix(platform::temporarySuffix);

// The recorded files, the written files and the folder walks all get their keys here, so they can
// be compared as plain strings. Callers add a "/" themselves for a folder.
std::string relativeKey(const fs::path& path, const fs::path& root) {
    return fs::relative(path, root).generic_string();
}

// Bytes that differ from file to file and compress badly.
std::string noise(std::size_t size, const std::string& seed) {
    // The seed alone decides the bytes, so a file is the same in each run, while the "old " and
    // "new " seeds of one name give different content for examine to tell apart.
    std::seed_seq sequence(seed.begin(), seed.end());
    std::mt19937_64 random(sequence);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; i += 8) {
        const auto value = random();
        // Each value gives eight bytes, the lowest first. The second condition cuts the last value
        // short: with size 262147, the value at i = 262144 fills only three bytes.
        for (std::size_t j = 0; j < 8 && i + j < size; ++j)
            bytes[i + j] = static_cast<char>(value >> (8 * j));
    }
    return bytes;
}

// 295 lines of settings in sections, as a shipped DOSBox configuration holds
// them before its "[autoexec]" section.
std::string settingsOf300LineConfig() {
    const char* const sections[] = {"sdl",      "dosbox", "render",  "cpu",      "mixer",  "midi",
                                    "sblaster", "gus",    "speaker", "joystick", "serial", "dos"};
    std::string text;
    int lines = 0;
    // The first header adds one line and each later step two, since a later header brings an empty
    // line with it. After step i there are 1 + 2 * i lines, so the loop ends after i = 147 with
    // exactly 295.
    for (int i = 0; lines < 295; ++i) {
        if (i % 24 == 0) {
            text += std::string(i ? "\r\n[" : "[") + sections[(i / 24) % 12] + "]\r\n";
            lines += i ? 2 : 1;
            continue;
        }
        text += "# setting " + std::to_string(i) + " as shipped\r\nkey" + std::to_string(i) +
                "=value " + std::to_string(i * 7) + "\r\n";
        lines += 2;
    }
    return text;
}

class PlayScenario : public Scenario {
public:
    PlayScenario(const fs::path& root, int game)
        : Scenario("play game " + std::to_string(game), root), m_game(game) {
        const Layout& l = layout();
        // With the section header and the comment, head has 297 lines; three more make 300 both
        // before and after the command. As head is part of both states, the new content matches
        // only if play keeps these lines byte for byte.
        const std::string head = settingsOf300LineConfig() + "[autoexec]\r\n# Game " +
                                 std::to_string(game) + ", written by the launcher below.\r\n";
        // This file and the next two are not in the written list, so they must exist before
        // finishSetUp records the folder; made later, examine would report them as having
        // appeared.
        writeBytes(l.dosboxConfig(2), head + "@echo off\r\nrem KX2\r\nrem KX2\r\n");
        writeBytes(l.presenceMarker(game), noise(20000, "marker"));
        writeBytes(l.inGameFolder(game, "RESOURCE.000"), noise(30000, "resource"));

        // Must follow the order in which play writes, or examine reports a correct but interrupted
        // play as a fault.
        std::vector<WrittenFile> written;
        written.push_back(
            {l.dosboxConfig(game), head + "@echo off\r\nrem mount\r\nrem start\r\n",
             head + "mount c \"" + l.gameFolder(game) + "\"\r\nc:\r\n" + runLine(game) + "\r\n"});
        written.push_back({l.startScript(),
                           "cd \"" + l.dosboxFolder() + "\"\r\ndosbox -conf KX2.conf\r\n",
                           "cd \"" + l.dosboxFolder() + "\"\r\ndosbox -conf " +
                               gameFacts[game].dir + ".conf\r\n"});
        if (game == 6) {
            std::string old;
            for (int i = 0; i < 2000; ++i)
                old += " resPatch" + std::to_string(i) + "=\\PATCHES\\" + std::to_string(i) + "\n";
            // The new content for game 6 is one fixed text, whatever the old lines were.
            written.push_back(
                {l.interpreterConfig(game), old, std::string(game6InterpreterConfig)});
        } else {
            // LF line ends as shipped, written back with CR LF; the sound-driver
            // line in the middle.
            std::string old, after;
            for (int i = 0; i < 3000; ++i) {
                const std::string line = i == 1500 ? "  soundDrv=ADL.DRV"
                                                   : "resPatch" + std::to_string(i) + "=PATCH\\" +
                                                         std::to_string(i) + ".DAT";
                old += line + "\n";
                after += (i == 1500 ? std::string("soundDrv=SNDBLAST.DRV") : line) + "\r\n";
            }
            written.push_back({l.interpreterConfig(game), old, after});
        }
        finishSetUp(std::move(written));
    }

    void run() const override {
        const PlayPreparation result = preparePlay(layout(), m_game);
        // A failure that play reports as a message becomes an exception, so callers see it like
        // one that was thrown.
        if (result.message)
            throw std::runtime_error(*result.message);
    }

private:
    int m_game;
};

class CopyScenario : public Scenario {
public:
    CopyScenario(const fs::path& root, const fs::path& source)
        : Scenario("copy", root), m_source((source / "").string()) {
        const Layout& l = layout();
        writeBytes(l.dosboxConfig(1), "[autoexec]\r\n# comment\r\nA\r\nB\r\nC\r\n");
        writeBytes(l.inGameFolder(1, "RESOURCE.CFG"), "resMap=.\r\n");
        writeBytes(l.inGameFolder(1, "SAVE.001"), noise(5000, "save"));

        struct File {
            const char* name;
            std::size_t size;
            std::size_t oldSize; // 0: no older version in the game folder
        };
        // In the order of the listing, by name.
        const File files[] = {{"INTERP.DRV", (256 << 10) + 3, 0},
                              {"RESOURCE.000", (2 << 20) + 5, (120 << 10) + 1},
                              {"RESOURCE.MAP", (300 << 10) + 1, (200 << 10) + 7},
                              {"SCIDHUV.EXE", (400 << 10) + 9, 0},
                              {"VOCAB.000", (700 << 10) + 11, 150 << 10}};
        std::vector<WrittenFile> written;
        // The source files are written only here. arrange does not restore them, so the command
        // may read them but must not change them.
        for (const File& file : files) {
            const std::string bytes = noise(file.size, std::string("new ") + file.name);
            writeBytes(source / file.name, bytes);
            written.push_back({l.inGameFolder(1, file.name),
                               file.oldSize ? std::optional<std::string>(noise(
                                                  file.oldSize, std::string("old ") + file.name))
                                            : std::nullopt,
                               bytes});
        }
        finishSetUp(std::move(written));
    }

    void run() const override {
        copyGame(m_source, listSourceFiles(m_source), layout(), 1, nullptr);
    }

private:
    std::string m_source;
};

} // namespace

// m_layout is built from m_root, so m_root must stay declared before it.
Scenario::Scenario(std::string name, fs::path root)
    : m_name(std::move(name)), m_root(std::move(root)),
      m_layout((m_root / "").string(), PathStyle::Posix) {
    fs::create_directories(m_layout.dosboxFolder());
}

void Scenario::finishSetUp(std::vector<WrittenFile> written) {
    m_written = std::move(written);
    // arrange lists these folders, and listing a missing one would throw.
    for (const auto& file : m_written)
        fs::create_directories(file.path.parent_path());
    // Runs before the walk below, so that stale temporary files are gone and not recorded as files
    // to keep.
    arrange();
    std::set<std::string> writtenKeys;
    for (const auto& file : m_written)
        writtenKeys.insert(relativeKey(file.path, m_root));
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        const std::string key = relativeKey(entry.path(), m_root);
        if (entry.is_directory())
            m_untouched[key + "/"] = std::nullopt;
        else if (!writtenKeys.count(key))
            m_untouched[key] = contentOf(entry.path());
    }
}

// Touches only the written files and the temporary files directly beside them; damage to other
// files stays and shows up in the next examine.
void Scenario::arrange() const {
    for (const auto& file : m_written) {
        fs::remove(file.path);
        for (const auto& entry : fs::directory_iterator(file.path.parent_path()))
            if (entry.path().filename().string().ends_with(temporarySuffix))
                fs::remove(entry.path());
    }
    for (const auto& file : m_written)
        if (file.before)
            writeBytes(file.path, *file.before);
}

// Walks the folder for everything but the written files, then looks for recorded entries the walk
// did not meet, and last judges the written files in order.
Outcome Scenario::examine() const {
    Outcome outcome;
    std::map<std::string, const WrittenFile*> written;
    std::set<std::string> writtenFolders;
    for (const auto& file : m_written) {
        written[relativeKey(file.path, m_root)] = &file;
        writtenFolders.insert(relativeKey(file.path.parent_path(), m_root));
    }

    std::set<std::string> seen;
    for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
        std::string key = relativeKey(entry.path(), m_root);
        // The slash keeps a folder and a file of the same name apart: a file in place of a
        // recorded folder "x/" gives both "appeared: x" and "gone: x/".
        if (entry.is_directory())
            key += "/";
        else if (written.count(key))
            continue;
        seen.insert(key);
        const auto untouched = m_untouched.find(key);
        if (untouched != m_untouched.end()) {
            if (!entry.is_directory() && contentOf(entry.path()) != untouched->second)
                outcome.faults.push_back("changed: " + key);
            continue;
        }
        // A temporary file counts as a leftover only directly in the folder of a written file;
        // anywhere else it is a fault.
        if (!entry.is_directory() && key.ends_with(temporarySuffix) &&
            writtenFolders.count(relativeKey(entry.path().parent_path(), m_root))) {
            outcome.leftovers.push_back(key);
            continue;
        }
        outcome.faults.push_back("appeared: " + key);
    }
    for (const auto& [key, content] : m_untouched)
        if (!seen.count(key))
            outcome.faults.push_back("gone: " + key);

    // True while each file so far is new. For three files found new, old, new, done is 1 and the
    // third is a fault.
    bool stillNew = true;
    for (const auto& file : m_written) {
        const std::string key = relativeKey(file.path, m_root);
        const auto content = contentOf(file.path);
        const bool isNew = content == file.after;
        // A missing file equals a before that holds nothing, so a file not yet created counts as
        // old; it can never equal after.
        const bool isOld = content == file.before;
        if (!isNew && !isOld) {
            outcome.faults.push_back(
                "neither old nor new: " + key + " (" +
                (content ? std::to_string(content->size()) + " bytes" : std::string("missing")) +
                ")");
            stillNew = false;
        } else if (isNew && !isOld && !stillNew) {
            outcome.faults.push_back("written after a file that was not: " + key);
        } else if (stillNew && isNew) {
            ++outcome.done;
        } else {
            stillNew = false;
        }
    }
    return outcome;
}

std::unique_ptr<Scenario> playScenario(const fs::path& root, int game) {
    return std::make_unique<PlayScenario>(root, game);
}

std::unique_ptr<Scenario> copyScenario(const fs::path& root, const fs::path& source) {
    return std::make_unique<CopyScenario>(root, source);
}

} // namespace kx::test
