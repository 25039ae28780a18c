// Programs on POSIX: the launcher's own executable, and where the start
// script's program is found.

#include "platform/posix/Programs.h"

#include "platform/Platform.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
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

// Nothing means that the program was found. A value lists the places searched in vain and is never
// empty, since programFolders starts with folder.
std::optional<std::vector<std::string>> placesWithoutProgram(const std::string& folder,
                                                             const std::string& program) {
    const auto places = posix::programFolders(folder);
    for (const auto& place : places)
        if (posix::programIn(place, program))
            return std::nullopt;
    return places;
}

} // namespace kx::platform
