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

void openStartScript(const std::string& scriptPath, WindowHandle owner) {
    if (opener())
        opener()(scriptPath, owner);
    else
        native::openStartScript(scriptPath, owner);
}

} // namespace kx::platform
