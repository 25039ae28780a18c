#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The launcher's only view of the operating system. Each system has a folder of
// its own here, linux/ (POSIX and Linux's own calls) and windows/, with one
// small file per concern, named in the sections below, and Helpers.* for what
// that system's files share. What both systems share is in this folder:
// Platform.cpp (the temporary files' names, the start script's replaceable
// opener), with PlatformNative.h between it and the systems. The errors it
// throws are those of common/Errors.h. No other file of the project tests
// which system it runs on. Paths and texts are UTF-8.
namespace kx::platform {

// A native window that owns what the shell opens (HWND on Windows, unused elsewhere).
using WindowHandle = std::uintptr_t;

// --- files and folders (Files.cpp) -------------------------------------------

// The separator of this system's paths: '\\' on Windows, '/' elsewhere.
char separator();

// True when a file, not a folder, exists at path. A path that cannot be
// examined counts as missing. Never throws.
bool fileExists(const std::string& path) noexcept;

// True when a folder, not a file, exists at path. Never throws.
bool folderExists(const std::string& path) noexcept;

// Creates one folder whose parent exists, given and shared as a new file is
// by writeTextFile (a parent its group may write in: the group may write in
// the new one). Throws InOutError.
void createFolder(const std::string& path);

// Names, without their path, of the files directly in folder that are neither
// hidden nor system files, sorted by name. Subfolders are left out. Throws InOutError.
std::vector<std::string> listFiles(const std::string& folder);

// True when both paths name one and the same existing file, by the file
// system's own identity (not by the text of the paths). Never throws.
bool sameFile(const std::string& a, const std::string& b) noexcept;

// --- reading a text file (ReadFile.cpp) --------------------------------------

// The largest file readTextFile reads: a thousand times a shipped
// configuration, and read in a moment.
inline constexpr std::uint64_t largestTextFile = 4u << 20;

// The whole content of a file, bytes as they are. Only a regular file is read,
// and opening it never waits; anything else (a folder, a FIFO, a device)
// cannot be opened. Throws FileOpenError; FileTooLargeError for a file larger
// than largestTextFile, before a byte of it is read.
std::string readTextFile(const std::string& path);

// --- replacing a file (ReplaceFile.cpp; on POSIX also FileAccess.cpp) --------

// Replaces the file at path with bytes, or creates it. The bytes go to a
// temporary file of this write's own in the same folder (a fresh short name
// ending in temporarySuffix, created exclusively, never through a link, held
// by its writer until it is moved), which is moved over the target only when
// complete; on failure the target stays as it was and no temporary file is
// left. The new file keeps the mode (POSIX) or the attributes (Windows) of the
// file it replaces, and on POSIX its access control list and its owner and
// group as far as the writer may give them. A new file where none was takes
// the owner and group its folder gives (root writing in a user's folder makes
// it that user's) and is shared as its folder is (a folder its group may
// write in: the file is that group's when the writer belongs to it, and the
// group may read and write it unless the folder's access control list for
// new files decides their access). A file that may be written is never
// written in place: where its folder does not allow replacing it (a folder
// closed to new files, or with the sticky bit where the file is another
// user's) nothing changes and ReplaceRefusedError gives the text of
// FileCreateError with the reason, naming the folder. Otherwise
// throws FileCreateError (cannot create or replace) or StreamWriteError (a
// write stopped short).
void writeTextFile(const std::string& path, std::string_view bytes);

// Suffix of the temporary files that writeTextFile and copyFile use.
inline constexpr std::string_view temporarySuffix = ".kxtmp";

// Whether name, without its folder, has the form of the names that
// writeTextFile and copyFile give their temporary files: "kx", ten digits or
// letters a-z, temporarySuffix. A file of another name is never one of theirs.
bool isTemporaryName(std::string_view name);

// Removes the temporary file at path unless a running writer still holds it;
// a file that cannot be examined or removed stays as it is.
void removeAbandonedTemporaryFile(const std::string& path) noexcept;

// --- copying files (CopyFolder.cpp) ------------------------------------------

// Copies the bytes of source to target, replacing target. The copy has fresh
// dates and the mode or attributes writeTextFile gives, not the source's, and
// is written whole or not at all, like writeTextFile, but left to the
// system's cache rather than flushed, as the system's own copy leaves it.
// Only a regular file is read, and opening it never waits (a FIFO, a device).
// A source that is its own target (see sameFile) is left as it is. Throws
// ReplaceRefusedError as writeTextFile does (with the text of InOutError
// for the target: "File access denied"), otherwise InOutError with the
// text of the failed operation, naming the source when it could not be read
// and otherwise the target.
void copyFile(const std::string& source, const std::string& target);

// Copies files of one folder into another under the same names, each as
// copyFile does, for a copy of many files: on POSIX both folders are opened
// once for all of them, and what the target folder gives new files (see
// writeTextFile) is learned once; on Windows the target folder is listed once,
// and only a file that was there then is examined before it is replaced.
class FolderCopy {
public:
    FolderCopy(const std::string& sourceFolder, const std::string& targetFolder);
    ~FolderCopy();
    FolderCopy(const FolderCopy&) = delete;
    FolderCopy& operator=(const FolderCopy&) = delete;

    // Copies the file name of the source folder over the one of the target
    // folder as copyFile does, throwing what it throws.
    void copy(const std::string& name);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// --- programs (Programs.cpp) -------------------------------------------------

// Full path of the running program's own executable file; nothing when the
// system cannot tell it (on Linux, /proc not mounted or the path too long).
std::optional<std::string> executablePath();

// The arguments the running program was given after its own name, in UTF-8:
// on Windows from the system's wide command line (argv is in the ANSI code
// page there, which may lack a letter of a path), elsewhere argv as it is.
std::vector<std::string> programArguments(int argc, char** argv);

// The folders where the start script's program would be looked for when it is
// in none of them; nothing when it is found. The program is taken from folder
// first, then from the folders of PATH, a relative one (an empty one, ".",
// "bin") taken from folder, where the program starts. On POSIX the runner
// looks up the program in this same way; on Windows the command interpreter
// looks after "cd /d" into folder, trying the name with each extension of
// PATHEXT.
std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program);

// The file the start script's program is started from: the first of the
// places placesWithoutProgram names that holds it, looked up as it looks;
// nothing when it is in none of them.
std::optional<std::string> programFile(const std::string& folder, const std::string& program);

// What keeps the file at path from being a program this system runs, read
// from its first bytes. On Windows a program image (.exe, .com) must be one
// for this machine (PE, x86 or x64); a file of another kind (a .bat) is the
// command interpreter's to run and is not examined. On POSIX an executable
// ELF file for this machine, or a script ("#!"). A file that cannot be read
// is not examined: the system tells when it starts it.
enum class ProgramFault {
    None,
    Empty,        // the file holds nothing
    NotProgram,   // its bytes are of no program this system runs
    OtherMachine, // a program, for another kind of processor or system
};
ProgramFault programFault(const std::string& path);

// --- the environment of started programs (Environment.cpp) -------------------

// Sets the variable name to value in this program's own environment, which
// every program it starts inherits, unless name is set there already, to any
// value (an empty one too): a value the user gave stays. True when the
// variable is set once it returns; false when the system refused to set it.
// Not while another thread may read the environment: at start-up.
bool setEnvironmentDefault(const std::string& name, const std::string& value) noexcept;

// --- the code pages of the programs that read a play's files (CodePages.cpp) --

// The programs that read what a play writes: a program its own configuration
// file, the command interpreter (on POSIX the runner) the start script. On
// Windows each reads in its own code page: a program the ANSI one, the
// interpreter the console's OEM one.
enum class TextReader { Program, Interpreter };

// The text that names the existing file or folder at path for reader,
// exactly. On Windows: path in reader's code page where that code page has
// each of its characters, otherwise the short (8.3) name that the file system
// gives it, where the code page has each of that one's characters; never a
// best-fit look-alike ("Games-KX" for "Games—KX"), which can name another
// folder. Nothing when neither names it (a path that is not there has no
// short name). On POSIX the path's own bytes.
std::optional<std::string> exactPath(TextReader reader, const std::string& path);

// The first character of utf8 that reader's code page lacks, in UTF-8; empty
// when it has them all (always on POSIX).
std::string firstMissingCharacter(TextReader reader, std::string_view utf8);

// For tests: with false, exactPath acts as on a file system that gives no
// short names. True by default.
void setShortNamesAvailable(bool available);

// --- the start script (StartScript.cpp) --------------------------------------

// The longest a hand-over of the start script waits for the system to take it
// and for its program to run.
inline constexpr std::chrono::milliseconds startScriptTakeBound{5000};

// How long after its start a program that ends counts as having ended at
// once: an emulator that cannot open its window or its configuration ends
// well within it, a game played ends long after.
inline constexpr std::chrono::milliseconds earlyEndBound{1500};

// Why the start script's program did not start, or how it ended at once:
// what the hand-over learned of it. Whether a program that ended at once
// failed is for its caller to judge.
struct ProgramEnd {
    enum class Cause {
        NotProgram,     // the system does not run the file as a program
        LibraryMissing, // a library it needs is not there
        DamagedProgram, // a program image the system cannot load
        SystemError,    // the system refused to start it: code is its error code
        ExitCode,       // it started and ended at once: code is its exit code
    };
    Cause cause = Cause::ExitCode;
    std::string program{}; // the file that was to run; empty when not known
    long long code = 0;    // see cause
    // On Windows: a windowed program that ended before its window was ready
    // for input or within earlyEndBound of its start (one that runs never
    // does), not the interpreter or a program with no window.
    bool windowedAtOnce = false;
    std::string output{}; // ExitCode: what it wrote, its last part at least
};

// Hands the start script at scriptPath, into which its writer has just written
// text, to the system to run, with owner as the owner window, and returns once
// the hand-over has ended: nothing when the script's program runs (or
// startScriptTakeBound has passed), otherwise why it did not start or how it
// ended at once. On Windows the shell opens the file with the command
// interpreter, which reads it by itself as it runs it: the hand-over ends once
// the program the script names (by the path of its image) has its window
// ready for input and has run for earlyEndBound, or has ended, or the
// interpreter has ended without starting it. Until then a script written over
// it would be run instead: the writer holds the folder's play lock meanwhile
// (runWithPlayLock). Elsewhere a small runner does what the interpreter does
// with the two lines of text, the script this writer wrote, whatever the file
// holds by then; it reports a program the system would not start, and the
// hand-over ends when the program has run for earlyEndBound or has ended. The
// program outlives the launcher. The output of a program that ended at once
// is what it wrote to its output and errors; on Windows, where a windowed
// program has none, the files named outputFiles beside its image, each where
// it was written since the start, one after the other. May be called on any
// thread, and waits: never on the window's. Throws StartError when the system
// cannot run the script at all.
std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle owner,
                                          const std::vector<std::string>& outputFiles = {});

// Replaces openStartScript, for tests that record the call instead of starting
// an emulator. An empty function restores the real one.
using StartScriptOpener = std::function<std::optional<ProgramEnd>(
    const std::string& scriptPath, std::string_view text, WindowHandle owner)>;
void setStartScriptOpener(StartScriptOpener opener);

// --- one play at a time per program folder (PlayLock.cpp) --------------------

// How long a play waits for the other plays of its program folder: longer
// than one play's writing and hand-over of its start script.
inline constexpr std::chrono::milliseconds playLockBound{2 * startScriptTakeBound};

// Runs play, on the calling thread, while no other play of the given folder
// runs, in this launcher or any other of the machine (another player's
// included), and returns true; play writes the start script and hands it over
// (openStartScript returns once it is taken). Waits at most bound for the
// others, and returns false without running play when one of them holds the
// folder longer. A holder that ended without letting go (a launcher that
// died) holds nothing. The folder is known by the file system's identity of
// it, not by the text of its path; a folder that cannot be opened has no
// identity, and play then runs without waiting (it finds nothing to play
// there), as it does where the system makes no lock. On Windows a named mutex of the machine, or of
// the session where the machine's cannot be made. On POSIX the runner runs the text its own play
// wrote, whatever the file holds later: play runs at once. An exception of play passes through, the
// folder let go.
bool runWithPlayLock(const std::string& folder, std::chrono::milliseconds bound,
                     const std::function<void()>& play);

} // namespace kx::platform
