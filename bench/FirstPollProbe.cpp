// Loaded into a window program under measurement (LD_PRELOAD), it tells the
// moment of the launcher's first completed poll without any change to the
// launcher: a poll tests the presence markers of games 1 to 6 in order, so
// the first test of game 6's marker ends the first poll (what follows it is
// setting the controls of the last row). The probe passes every stat() call
// on to the C library and, when the first test of that marker returns, writes
// the report line (FirstPollReport.h). In a program that never tests the
// marker (the bare window) it does nothing.

#include "FirstPollReport.h"
#include "catalogue/GameTable.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/stat.h>

namespace {

using StatFunction = int (*)(const char*, struct stat*);

const std::string& lastMarker() {
    static const std::string marker = "/data/" + std::string(kx::GameDir[kx::GameCount]) + "/" +
                                      std::string(kx::GameExe[kx::GameCount]);
    return marker;
}

bool endsWith(const char* path, const std::string& tail) {
    const std::size_t size = std::strlen(path);
    return size >= tail.size() &&
           std::memcmp(path + size - tail.size(), tail.data(), tail.size()) == 0;
}

std::atomic<bool> reported{false};

} // namespace

extern "C" int stat(const char* path, struct stat* buffer) {
    static const auto next = reinterpret_cast<StatFunction>(::dlsym(RTLD_NEXT, "stat"));
    const int result = next(path, buffer);
    if (!reported.load(std::memory_order_relaxed) && endsWith(path, lastMarker()) &&
        !reported.exchange(true))
        kx::bench::reportFirstPoll();
    return result;
}
