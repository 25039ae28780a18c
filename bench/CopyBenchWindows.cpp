// The copy engine on Windows against the system's own copies, side by side in
// one run: each round copies a source folder with the engine (as the find
// command does: game folder, listing, copy), with a plain CopyFileW loop in
// this process (the system's engine, without a process start) and with
// `xcopy /y /q` started as a player would run it, into fresh folders, the
// sides taking turns at going first. The medians of the rounds are compared.
//
// With --variants it also times other ways of writing each file whole under a
// temporary name and then moving it over its target, each a plain loop like
// the CopyFileW one: what the engine could do instead.

#include "CopyBenchSets.h"

#include "acquire/CopyGame.h"
#include "catalogue/Paths.h"
#include "platform/Platform.h"
#include "platform/windows/ReplaceFile.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kx::bench;

double secondsOf(const FILETIME& time) {
    return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                               time.dwLowDateTime) /
           1e7;
}

// Processor time (user and system) so far of a process; of an ended one, all of it.
double processorSeconds(HANDLE process) {
    FILETIME created{}, ended{}, system{}, user{};
    if (!::GetProcessTimes(process, &created, &ended, &system, &user))
        return 0;
    return secondsOf(system) + secondsOf(user);
}

// Wall-clock and processor time of one copy.
struct Taken {
    double wall;
    double processor;
};

std::string utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void fail(const char* what, DWORD error = ::GetLastError()) {
    std::fprintf(stderr, "%s failed: system error %lu\n", what, error);
    std::exit(1);
}

// The names of the files directly in folder, as the system lists them.
std::vector<std::wstring> filesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry{};
    HANDLE find = ::FindFirstFileW((folder / L"*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        fail("listing the source");
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            names.push_back(entry.cFileName);
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
    return names;
}

// --- the sides ----------------------------------------------------------------

// The find command's copy: the game folder, the listing, every file.
void engineCopy(const fs::path& source, const fs::path& appFolder) {
    fs::create_directories(appFolder / "data");
    const kx::Layout layout(utf8(appFolder) + "\\", kx::PathStyle::Windows);
    const std::string from = utf8(source) + "\\";
    kx::ensureGameFolder(layout, 1);
    kx::copyGame(from, kx::listSourceFiles(from), layout, 1, nullptr);
}

fs::path engineCopyIn(const fs::path& appFolder) {
    return appFolder / "data" / "KX1v";
}

// A loop over the listed files that copies each with copyOne.
using CopyOne = std::function<void(const std::wstring& from, const std::wstring& to)>;
void loopCopy(const fs::path& source, const fs::path& target, const CopyOne& copyOne) {
    if (!::CreateDirectoryW(target.c_str(), nullptr))
        fail("making the target folder");
    for (const std::wstring& name : filesIn(source))
        copyOne((source / name).wstring(), (target / name).wstring());
}

void copyFileW(const std::wstring& from, const std::wstring& to) {
    if (!::CopyFileW(from.c_str(), to.c_str(), FALSE))
        fail("CopyFileW");
}

// The temporary name of a copy to to, in its folder.
std::wstring temporaryFor(const std::wstring& to) {
    return to.substr(0, to.find_last_of(L'\\') + 1) + L"kxbench.kxtmp";
}

void moveOver(const std::wstring& temporary, const std::wstring& to) {
    if (!::MoveFileExW(temporary.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
        fail("MoveFileExW");
}

// Copies from into a new temporary file in pieces of bufferSize, flushed when
// asked; the temporary file stays open (shared for its move only).
HANDLE writeTemporary(const std::wstring& from, const std::wstring& temporary, DWORD bufferSize,
                      bool flush) {
    static std::vector<char> buffer;
    buffer.resize(bufferSize);
    HANDLE in = ::CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    HANDLE out = ::CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                               nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE)
        fail("opening");
    for (DWORD read = 0;;) {
        if (!::ReadFile(in, buffer.data(), bufferSize, &read, nullptr))
            fail("ReadFile");
        if (read == 0)
            break;
        DWORD written = 0;
        if (!::WriteFile(out, buffer.data(), read, &written, nullptr) || written != read)
            fail("WriteFile");
    }
    if (flush && !::FlushFileBuffers(out))
        fail("FlushFileBuffers");
    ::CloseHandle(in);
    return out;
}

// Writes a temporary file in pieces of bufferSize, flushed when asked, then
// moves it over to by its name.
CopyOne writeAndMove(DWORD bufferSize, bool flush) {
    return [bufferSize, flush](const std::wstring& from, const std::wstring& to) {
        const std::wstring temporary = temporaryFor(to);
        HANDLE out = writeTemporary(from, temporary, bufferSize, flush);
        moveOver(temporary, to);
        ::CloseHandle(out);
    };
}

// Writes a temporary file in 1 MiB pieces and renames it over to through its
// own handle, as the engine does; when staging, the temporary file lies in a
// folder of its own beside the copies.
CopyOne writeAndRenameByHandle(bool staging) {
    return [staging](const std::wstring& from, const std::wstring& to) {
        std::wstring temporary = temporaryFor(to);
        if (staging) {
            // Made once: it stays beside the copies until the end.
            static std::wstring made;
            const std::wstring stage = to.substr(0, to.find_last_of(L'\\')) + L".stage";
            if (stage != made && (::CreateDirectoryW(stage.c_str(), nullptr) ||
                                  ::GetLastError() == ERROR_ALREADY_EXISTS))
                made = stage;
            temporary = stage + L"\\kxbench.kxtmp";
        }
        HANDLE out = writeTemporary(from, temporary, 1 << 20, false);
        if (!kx::platform::windows::renameOver(out, utf8(fs::path(to))))
            fail("renaming through the handle");
        ::CloseHandle(out);
    };
}

void copyFileExAndMove(const std::wstring& from, const std::wstring& to) {
    const std::wstring temporary = temporaryFor(to);
    if (!::CopyFileExW(from.c_str(), temporary.c_str(), nullptr, nullptr, nullptr,
                       COPY_FILE_FAIL_IF_EXISTS))
        fail("CopyFileExW");
    moveOver(temporary, to);
}

Taken inThisProcess(const std::function<void()>& copy) {
    const double processor = processorSeconds(::GetCurrentProcess());
    const auto started = Clock::now();
    copy();
    return {seconds(started), processorSeconds(::GetCurrentProcess()) - processor};
}

// xcopy as a player runs it; its time includes starting it.
Taken xcopy(const fs::path& source, const fs::path& target) {
    if (!::CreateDirectoryW(target.c_str(), nullptr))
        fail("making the target folder");
    std::wstring command =
        L"xcopy.exe /y /q \"" + (source / L"*").wstring() + L"\" \"" + target.wstring() + L"\\\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    ::SetHandleInformation(nul, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    const auto started = Clock::now();
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &process))
        fail("starting xcopy");
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const double wall = seconds(started);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    const double processor = processorSeconds(process.hProcess);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(nul);
    if (code != 0)
        fail("xcopy", code);
    return {wall, processor};
}

struct Side {
    using Copy = std::function<Taken(const fs::path& source, const fs::path& work)>;
    Side(const char* name, Copy copy) : name(name), copy(std::move(copy)) {}
    const char* name;
    Copy copy;
    std::vector<double> wall, processor;
};

std::vector<Side> sides(bool variants) {
    const auto loop = [](CopyOne one) {
        return [one](const fs::path& source, const fs::path& work) {
            return inThisProcess([&] { loopCopy(source, work / "copy", one); });
        };
    };
    std::vector<Side> all{
        {"engine",
         [](const fs::path& source, const fs::path& work) {
             const Taken taken = inThisProcess([&] { engineCopy(source, work / "app"); });
             return taken;
         }},
        {"CopyFileW", loop(copyFileW)},
        {"xcopy",
         [](const fs::path& source, const fs::path& work) { return xcopy(source, work / "copy"); }},
    };
    if (variants) {
        all.push_back({"1MiB+flush", loop(writeAndMove(1 << 20, true))});
        all.push_back({"1MiB", loop(writeAndMove(1 << 20, false))});
        all.push_back({"64KiB", loop(writeAndMove(64 << 10, false))});
        all.push_back({"8MiB", loop(writeAndMove(8 << 20, false))});
        all.push_back({"CopyFileExW+move", loop(copyFileExAndMove)});
        all.push_back({"1MiB+handle-rename", loop(writeAndRenameByHandle(false))});
        all.push_back({"staged+handle-rename", loop(writeAndRenameByHandle(true))});
    }
    return all;
}

// Where a side's copy lies in work.
fs::path copyIn(const Side& side, const fs::path& work) {
    return std::strcmp(side.name, "engine") == 0 ? engineCopyIn(work / "app") : work / "copy";
}

void clear(const fs::path& work) {
    std::error_code ignored;
    fs::remove_all(work / "app", ignored);
    fs::remove_all(work / "copy", ignored);
}

void run(const DataSet& set, const fs::path& work, int rounds, bool variants) {
    const fs::path source = work / (std::string("source-") + set.name);
    makeSource(source, set);
    std::vector<Side> all = sides(variants);
    std::printf("\n%s, wall-clock ms (processor ms)\n%-7s", set.title, "round");
    for (const Side& side : all)
        std::printf(" %22s", side.name);
    std::printf("\n");

    const auto once = [&](Side& side) {
        clear(work);
        const Taken taken = side.copy(source, work);
        check(copyIn(side, work), set, side.name);
        return taken;
    };
    for (Side& side : all) // one round first to warm every side up; not counted
        once(side);
    for (int round = 1; round <= rounds; ++round) {
        // The sides take turns at going first, so that a slow stretch of the
        // machine falls on all alike.
        std::vector<Taken> taken(all.size());
        for (std::size_t k = 0; k < all.size(); ++k) {
            const std::size_t i = (k + static_cast<std::size_t>(round)) % all.size();
            taken[i] = once(all[i]);
        }
        std::printf("%-7d", round);
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i].wall.push_back(taken[i].wall);
            all[i].processor.push_back(taken[i].processor);
            std::printf(" %12.1f (%7.1f)", taken[i].wall * 1e3, taken[i].processor * 1e3);
        }
        std::printf("\n");
        std::fflush(stdout); // the C library of Windows buffers a pipe fully
    }
    clear(work);
    std::printf("%-7s", "median");
    for (const Side& side : all)
        std::printf(" %12.1f (%7.1f)", median(side.wall) * 1e3, median(side.processor) * 1e3);
    std::printf("\n%-7s", "spread");
    for (const Side& side : all)
        std::printf(" %11.1f%% (%6.1f%%)", spreadPercent(side.wall), spreadPercent(side.processor));
    std::printf("\n");

    // Each side against the engine, the ratio taken round by round.
    const Side& engine = all[0];
    for (std::size_t i = 1; i < all.size(); ++i) {
        const auto wall = ratiosPerRound(engine.wall, all[i].wall);
        const auto processor = ratiosPerRound(engine.processor, all[i].processor);
        std::printf("engine/%s, median of the rounds (middle half): wall-clock %.3f (%.3f-%.3f), "
                    "processor %.3f\n",
                    all[i].name, median(wall), quantile(wall, 0.25), quantile(wall, 0.75),
                    median(processor));
    }
    // One line for tools/bench.sh: the engine against CopyFileW and xcopy.
    std::printf("RESULT copy-windows-%s loop %.4f xcopy %.4f loop-processor %.4f\n", set.name,
                median(ratiosPerRound(engine.wall, all[1].wall)),
                median(ratiosPerRound(engine.wall, all[2].wall)),
                median(ratiosPerRound(engine.processor, all[1].processor)));
    fs::remove_all(source);
}

} // namespace

int main(int argc, char** argv) {
    CopyOptions options{11};
    bool variants = false;
    int files = 0; // the sets' own numbers of files
    for (int i = 1; i < argc; ++i) {
        if (options.take(i, argc, argv))
            continue;
        if (std::strcmp(argv[i], "--variants") == 0) {
            variants = true;
            continue;
        }
        if (std::strcmp(argv[i], "--files") == 0 && i + 1 < argc) {
            files = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        std::fprintf(stderr,
                     "usage: %s [--rounds N] [--dir FOLDER] [--set large|small] [--files N] "
                     "[--variants]\n",
                     argv[0]);
        return 2;
    }
    const int rounds = options.rounds;
    const fs::path parent = options.parent;
    const std::string only = options.only;
    const fs::path work = parent / ("kx-bench-copy-" + std::to_string(::GetCurrentProcessId()) +
                                    "-" + std::to_string(::GetTickCount64()));
    fs::create_directories(work);
    std::printf("kx_bench_copy (Windows): %d rounds in %s; the system's cache is kept: the "
                "source stays in it\n",
                rounds, utf8(work).c_str());
    for (DataSet set : copySets) {
        if (files > 0) { // as many files of the same size
            set.bytes = set.bytes / static_cast<std::uint64_t>(set.files) * files;
            set.files = files;
        }
        if (only.empty() || only == set.name)
            run(set, work, rounds, variants);
    }
    fs::remove_all(work);
    return 0;
}
