/*
 * Makes and recognises temporary file names, reads a file through a callback under a size limit,
 * and passes the start script to the system or to a replacement. temporaryName and isTemporaryName
 * use the same constants, so a change to the form reaches both.
 */
#include "platform/Platform.h"
#include "platform/PlatformNative.h"

#include "common/Errors.h"

#include <utility>

namespace kx::platform {

namespace {

// The form of a temporary file's name: the prefix, as many letters as given
// here, the suffix.
constexpr std::string_view temporaryPrefix = "kx";
constexpr std::string_view temporaryLetters = "0123456789abcdefghijklmnopqrstuvwxyz";
// Ten places of 36 characters give about 3.7e15 names, which the 64 random bits more than cover.
constexpr std::size_t temporaryLetterCount = 10;

// A function's static is built on first use, so the opener can be set during the start-up of other
// static objects.
StartScriptOpener& opener() {
    static StartScriptOpener replacement;
    return replacement;
}
} // namespace

bool isTemporaryName(std::string_view name) {
    // The exact length, 2 + 10 + 6 = 18, is tested first, so the substr below cannot start past
    // the end.
    if (name.size() != temporaryPrefix.size() + temporaryLetterCount + temporarySuffix.size() ||
        !name.starts_with(temporaryPrefix) || !name.ends_with(temporarySuffix))
        return false;
    const std::string_view letters = name.substr(temporaryPrefix.size(), temporaryLetterCount);
    return letters.find_first_not_of(temporaryLetters) == std::string_view::npos;
}

std::string native::temporaryName(std::uint64_t randomBits) {
    std::string name(temporaryPrefix);
    // Writes the number in base 36, lowest digit first, padded with zeros: 37 gives
    // kx1100000000.kxtmp.
    for (std::size_t i = 0; i < temporaryLetterCount; ++i, randomBits /= temporaryLetters.size())
        name += temporaryLetters[randomBits % temporaryLetters.size()];
    return name + std::string(temporarySuffix);
}

std::string
native::readWhole(const std::string& path, std::uint64_t size,
                  const std::function<std::size_t(char* buffer, std::size_t count)>& read) {
    // Refuses by the reported size before reserving memory; a file of exactly the limit is
    // accepted.
    if (size > largestTextFile)
        throw FileTooLargeError(path, largestTextFile);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    // A read of zero bytes ends the loop, so the callback must return 0 only at the end and report
    // errors by throwing.
    while (const std::size_t n = read(buffer, sizeof buffer)) {
        bytes.append(buffer, n);
        if (bytes.size() > largestTextFile) // it grows as it is read
            throw FileTooLargeError(path, largestTextFile);
    }
    return bytes;
}

void setStartScriptOpener(StartScriptOpener replacement) {
    opener() = std::move(replacement);
}

std::optional<ProgramEnd> openStartScript(const std::string& scriptPath, std::string_view text,
                                          WindowHandle owner,
                                          const std::vector<std::string>& outputFiles) {
    // A replacement is not given outputFiles.
    if (opener())
        return opener()(scriptPath, text, owner);
    return native::openStartScript(scriptPath, text, owner, outputFiles);
}

} // namespace kx::platform
