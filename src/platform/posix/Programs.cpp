// Programs on POSIX: the launcher's own executable, where the start script's
// program is found, and whether it is a program this system runs.

#include "platform/posix/Programs.h"

#include "platform/Platform.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

std::optional<std::string> executablePath() {
    // The link's target may be longer than PATH_MAX; a result that fills the
    // buffer may be cut short and is asked again with a larger one.
    std::string buffer(PATH_MAX, '\0');
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n <= 0)
            return std::nullopt;
        // readlink adds no terminating zero, so the text is cut to the n bytes it reported. With a
        // buffer of 4096, 4095 bytes are surely whole, while 4096 may be cut short and lead to a
        // retry with 8192.
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            return buffer;
        }
        if (buffer.size() >= (1u << 20))
            return std::nullopt;
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> programArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

namespace posix {

std::vector<std::string> programFolders(const std::string& folder) {
    std::vector<std::string> places{folder};
    const std::string base = folder.empty() || folder.back() != '/' ? folder + '/' : folder;
    const char* path = std::getenv("PATH");
    // Only an unset PATH gets the default. One that is set but empty is read by the loop as a
    // single empty place, which is folder.
    const std::string list = path ? path : "/bin:/usr/bin";
    for (std::size_t start = 0;;) {
        const std::size_t end = list.find(':', start);
        std::string place = list.substr(start, end == std::string::npos ? end : end - start);
        if (place.empty() || place == ".")
            place = folder;
        else if (place.front() != '/')
            place = base + place;
        // With folder "/g" and PATH "/bin::tools:/bin" the result is "/g", "/bin", "/g/tools": the
        // empty place and the second "/bin" are there already.
        if (std::find(places.begin(), places.end(), place) == places.end())
            places.push_back(std::move(place));
        // Tested after the place is added, so the last one, with no colon behind it, counts too.
        if (end == std::string::npos)
            return places;
        start = end + 1;
    }
}

std::optional<std::string> programIn(const std::string& place, const std::string& program) {
    std::string candidate = place;
    if (candidate.empty() || candidate.back() != '/')
        candidate += '/';
    candidate += program;
    struct stat st {};
    // Folders usually pass the X_OK test as well, hence the test for a regular file. stat follows
    // links, so a link to a program is accepted.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    return std::nullopt;
}

} // namespace posix

std::optional<std::string> programFile(const std::string& folder, const std::string& program) {
    for (const auto& place : posix::programFolders(folder))
        if (auto file = posix::programIn(place, program))
            return file;
    return std::nullopt;
}

std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    if (programFile(folder, program))
        return std::nullopt;
    return posix::programFolders(folder);
}

namespace {

// The ELF header's fields that tell for which system a file is, as this
// program's own executable has them.
#if defined(__x86_64__)
constexpr std::uint16_t ownMachine = EM_X86_64;
#elif defined(__i386__)
constexpr std::uint16_t ownMachine = EM_386;
#elif defined(__aarch64__)
constexpr std::uint16_t ownMachine = EM_AARCH64;
#elif defined(__arm__)
constexpr std::uint16_t ownMachine = EM_ARM;
#elif defined(__riscv)
constexpr std::uint16_t ownMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr std::uint16_t ownMachine = EM_PPC64;
#else
#error "the ELF machine of this system is not known here"
#endif
constexpr unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char ownByteOrder =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

} // namespace

ProgramFault programFault(const std::string& path) {
    // Opening never waits on a FIFO; a file that cannot be read is the
    // system's to judge when it starts it.
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (file < 0)
        return ProgramFault::None;
    unsigned char head[sizeof(Elf64_Ehdr)] = {};
    ssize_t got = 0;
    for (ssize_t n = 0; got < static_cast<ssize_t>(sizeof head); got += n) {
        n = ::read(file, head + got, sizeof head - static_cast<std::size_t>(got));
        if (n < 0 && errno == EINTR) {
            n = 0;
            continue;
        }
        if (n <= 0)
            break;
    }
    ::close(file);
    if (got == 0)
        return ProgramFault::Empty;
    if (got >= 2 && head[0] == '#' && head[1] == '!')
        return ProgramFault::None;
    // e_ident, then e_type and e_machine, at the same place in both classes.
    if (got < static_cast<ssize_t>(sizeof(Elf32_Ehdr)) || std::memcmp(head, ELFMAG, SELFMAG) != 0)
        return ProgramFault::NotProgram;
    std::uint16_t type = 0, machine = 0;
    std::memcpy(&type, head + offsetof(Elf32_Ehdr, e_type), sizeof type);
    std::memcpy(&machine, head + offsetof(Elf32_Ehdr, e_machine), sizeof machine);
    if (head[EI_DATA] != ownByteOrder)
        return ProgramFault::OtherMachine;
    if (type != ET_EXEC && type != ET_DYN)
        return ProgramFault::NotProgram; // a relocatable object, a core dump
    // A 32-bit x86 program runs on a 64-bit x86 system, as on Windows.
    const bool ownKind = head[EI_CLASS] == ownClass && machine == ownMachine;
    const bool x86On64 =
        ownMachine == EM_X86_64 && head[EI_CLASS] == ELFCLASS32 && machine == EM_386;
    return ownKind || x86On64 ? ProgramFault::None : ProgramFault::OtherMachine;
}

} // namespace kx::platform
