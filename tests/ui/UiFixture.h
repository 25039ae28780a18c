#pragma once

#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include "TempDir.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// What the window tests share: a real program folder on disk, and a recorder
// standing in for the user in front of the message box, the error box and the
// open-file dialog, and for the system that opens start scripts and addresses.
namespace kx::test {

namespace fs = std::filesystem;

// The DOSBox configuration of every game in the shape the launcher requires:
// "[autoexec]" last, one comment line below it, three placeholder lines.
extern const std::string_view shapedConfig;

// A program folder in a fresh temporary place: data/_dosbox/ with the six
// configurations. subfolder names the program folder below the temporary one
// (for paths with particular characters).
class LauncherFolder {
public:
    explicit LauncherFolder(std::string_view subfolder = "launcher");

    const fs::path& root() const { return m_root; }
    // The layout of the system the test runs on: its separator, UTF-8 text.
    Layout layout() const {
        const std::u8string root = (m_root / "").u8string();
        return Layout(std::string(root.begin(), root.end()),
                      static_cast<char>(fs::path::preferred_separator));
    }

    fs::path config(int n) const;
    fs::path startScript() const { return m_root / "data" / "_dosbox" / "rungam.bat"; }
    fs::path gameFolder(int n) const;
    fs::path marker(int n) const;

    // The game's starting program (and, for the games whose interpreter
    // configuration is edited, that file too).
    void install(int n);
    void uninstall(int n);

private:
    TempDir m_dir{"kx-ui"};
    fs::path m_root;
};

// A folder elsewhere on the computer to copy a game from.
class SourceFolder {
public:
    SourceFolder();
    const fs::path& path() const { return m_dir.path(); }
    // Writes a file named name holding its own name.
    fs::path put(std::string_view name);

private:
    TempDir m_dir{"kx-source"};
};

// Takes the place of the user and of the system for one test: every message,
// error, opened address and opened start script is recorded (in `events`,
// in order), and the open-file dialog is answered from `dialogAnswers`
// (an empty optional cancels). Restores the real pieces when it goes.
class Recorder : public QObject {
    Q_OBJECT
public:
    Recorder();
    ~Recorder() override;

    QStringList messages;
    QStringList errors;
    QList<QUrl> urls;
    struct StartScript {
        std::string path;
        platform::WindowHandle owner;
    };
    std::vector<StartScript> startScripts;
    QStringList events; // "message: ...", "error: ...", "url: ...", "start: ..."

    std::deque<std::optional<QString>> dialogAnswers;
    struct DialogOpening {
        QString filter;
        QString fileName;
    };
    std::vector<DialogOpening> dialogOpenings;

    // Called when a message or an error is recorded, to look at the windows
    // at that moment.
    std::function<void(const QString& text)> onMessage;
    std::function<void(const QString& text)> onError;

public Q_SLOTS:
    void openUrl(const QUrl& url);
};

// Waits until the window is on the (offscreen) screen.
bool shownAndExposed(QWidget& window);

} // namespace kx::test
