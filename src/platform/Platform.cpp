#include "platform/Platform.h"
#include "platform/PlatformNative.h"

#include <utility>

namespace kx::platform {

namespace {
StartScriptOpener& opener() {
    static StartScriptOpener replacement;
    return replacement;
}
} // namespace

void setStartScriptOpener(StartScriptOpener replacement) { opener() = std::move(replacement); }

void openStartScript(const std::string& scriptPath, std::string_view text, WindowHandle owner) {
    if (opener())
        opener()(scriptPath, text, owner);
    else
        native::openStartScript(scriptPath, text, owner);
}

} // namespace kx::platform
