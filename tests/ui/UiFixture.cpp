#include "UiFixture.h"

#include "catalogue/GameTable.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/Vcl.h"

#include <QDesktopServices>
#include <QTest>
#include <QWidget>

namespace kx::test {

const std::string_view shapedConfig = "[sdl]\r\n"
                                      "fullscreen=false\r\n"
                                      "\r\n"
                                      "[autoexec]\r\n"
                                      "# Lines below are rewritten before every start.\r\n"
                                      "rem 1\r\n"
                                      "rem 2\r\n"
                                      "rem 3\r\n";

LauncherFolder::LauncherFolder(std::string_view subfolder)
    : m_root(m_dir.path() / fs::path(std::u8string(subfolder.begin(), subfolder.end()))) {
    for (int n = 1; n <= GameCount; ++n)
        writeBytes(config(n), shapedConfig);
}

fs::path LauncherFolder::config(int n) const {
    return m_root / "data" / "_dosbox" / (std::string(GameDir[n]) + ".conf");
}

fs::path LauncherFolder::gameFolder(int n) const {
    return m_root / "data" / std::string(GameDir[n]);
}

fs::path LauncherFolder::marker(int n) const {
    return gameFolder(n) / std::string(GameExe[n]);
}

void LauncherFolder::install(int n) {
    writeBytes(marker(n), "program");
    if (n == 1 || n == 4)
        writeBytes(gameFolder(n) / "RESOURCE.CFG", "videoDrv=VGA.DRV\r\nsoundDrv=ADL.DRV\r\n");
}

void LauncherFolder::uninstall(int n) {
    fs::remove(marker(n));
}

SourceFolder::SourceFolder() = default;

fs::path SourceFolder::put(std::string_view name) {
    const fs::path file = m_dir.path() / std::string(name);
    writeBytes(file, name);
    return file;
}

Recorder::Recorder() {
    using namespace kx::ui;
    MessageBox::setRecorder([this](const QString& text) {
        messages << text;
        events << QStringLiteral("message: ") + text;
        if (onMessage)
            onMessage(text);
    });
    ErrorBox::setRecorder([this](const QString& text) {
        errors << text;
        events << QStringLiteral("error: ") + text;
        if (onError)
            onError(text);
    });
    TOpenDialog::setAnswerer([this](const TOpenDialog& dialog) -> std::optional<QString> {
        dialogOpenings.push_back({dialog.Filter(), dialog.FileName()});
        if (dialogAnswers.empty())
            return std::nullopt;
        std::optional<QString> answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    });
    platform::setStartScriptOpener([this](const std::string& path, platform::WindowHandle owner) {
        startScripts.push_back({path, owner});
        events << QStringLiteral("start: ") + QString::fromStdString(path);
    });
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
}

Recorder::~Recorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    platform::setStartScriptOpener({});
    ui::TOpenDialog::setAnswerer({});
    ui::ErrorBox::setRecorder({});
    ui::MessageBox::setRecorder({});
}

void Recorder::openUrl(const QUrl& url) {
    urls << url;
    events << QStringLiteral("url: ") + url.toString();
}

bool shownAndExposed(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

} // namespace kx::test
