// The folders named in the texts for a program and the command interpreter
// on Windows, in the code page each of them reads: exactly, never through a
// best-fit look-alike, which can name another folder.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

#include <atomic>

namespace kx::platform {

using namespace windows;

namespace {

std::atomic<bool> shortNamesAvailable{true};

// A program reads its configuration in the ANSI code page; the command
// interpreter reads a batch file in the console's, the OEM code page.
UINT codePageOf(TextReader reader) {
    return reader == TextReader::Program ? ::GetACP() : ::GetOEMCP();
}

// text in codePage where the code page has each of its characters, so that
// its reader reads back the very same text; nothing otherwise.
std::optional<std::string> exactly(std::wstring_view text, UINT codePage) {
    if (codePage == CP_UTF8) // says every character, and takes no flags
        return toUtf8(text);
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    BOOL usedDefault = FALSE;
    const int length = ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), size,
                                             nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return std::nullopt;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), size, bytes.data(), length,
                          nullptr, &usedDefault);
    std::wstring back(text.size(), L'\0');
    back.resize(static_cast<std::size_t>(
        ::MultiByteToWideChar(codePage, 0, bytes.data(), length, back.data(), size)));
    if (usedDefault || back != text)
        return std::nullopt;
    return bytes;
}

// The short (8.3) form of an existing path, as the file system gives it;
// nothing where it gives none.
std::optional<std::wstring> shortPath(const std::wstring& path) {
    if (!shortNamesAvailable)
        return std::nullopt;
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetShortPathNameW(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return std::nullopt;
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);
    }
}

} // namespace

std::optional<std::string> exactPath(TextReader reader, const std::string& path) {
    const UINT codePage = codePageOf(reader);
    const std::wstring text = toUtf16(path);
    if (auto bytes = exactly(text, codePage))
        return bytes;
    if (const auto shortened = shortPath(text))
        return exactly(*shortened, codePage);
    return std::nullopt;
}

std::string firstMissingCharacter(TextReader reader, std::string_view utf8) {
    const UINT codePage = codePageOf(reader);
    const std::wstring text = toUtf16(utf8);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = IS_HIGH_SURROGATE(text[pos]) && pos + 1 < text.size() ? 2 : 1;
        const std::wstring_view character(text.data() + pos, length);
        if (!exactly(character, codePage))
            return toUtf8(character);
        pos += length;
    }
    return {};
}

void setShortNamesAvailable(bool available) {
    shortNamesAvailable = available;
}

} // namespace kx::platform
