// Text for DOSBox and the command interpreter on Windows, in the code page
// each of them reads.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

namespace kx::platform {

using namespace windows;

namespace {

// Text in the given code page; characters it lacks become its default character.
std::string inCodePage(std::string_view utf8, UINT codePage) {
    return narrow(wide(utf8), codePage);
}

} // namespace

std::string dosboxText(std::string_view utf8) {
    return inCodePage(utf8, CP_ACP);
}
std::string batchText(std::string_view utf8) {
    return inCodePage(utf8, ::GetOEMCP());
}

} // namespace kx::platform
