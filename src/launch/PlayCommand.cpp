#include "launch/PlayCommand.h"

#include "catalogue/GameTable.h"
#include "launch/DosboxConfig.h"
#include "launch/InterpreterConfig.h"
#include "launch/LineList.h"
#include "launch/StartScript.h"
#include "platform/Platform.h"

namespace kx {

std::string configNotFoundMessage(const Layout& layout, int n) {
    const char sep = layout.separator();
    return "Файл \"data" + std::string(1, sep) + "_dosbox" + std::string(1, sep) +
           std::string(GameDir.at(n)) + ".conf\" не найден!";
}

PlayPreparation preparePlay(const Layout& layout, int n) {
    const std::string configPath = layout.dosboxConfig(n);
    if (!platform::fileExists(configPath))
        return {configNotFoundMessage(layout, n), {}};
    LineList config;
    config.loadFromFile(configPath);
    setLaunchLines(config, layout, n);
    config.saveToFile(configPath);
    const std::string script = layout.startScript();
    platform::writeTextFile(script, startScriptText(layout, n));
    adjustInterpreterConfig(layout, n);
    return {std::nullopt, script};
}

} // namespace kx
