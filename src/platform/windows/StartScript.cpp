// The start script on Windows: the shell opens it with the command
// interpreter.

#include "platform/PlatformNative.h"
#include "platform/windows/Helpers.h"

#include <shellapi.h> // after windows.h, which it needs

namespace kx::platform {

using namespace windows;

namespace native {

// The command interpreter reads the file itself, line by line as it runs it;
// text cannot be handed to it.
void openStartScript(const std::string& scriptPath, std::string_view /*text*/, WindowHandle owner) {
    const std::wstring folder = wide(folderOf(scriptPath));
    ::ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", wide(scriptPath).c_str(), nullptr,
                    folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
}

} // namespace native

} // namespace kx::platform
