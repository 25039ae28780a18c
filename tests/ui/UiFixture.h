#pragma once

#include "catalogue/Paths.h"
#include "platform/Platform.h"

#include "ProgramFolder.h"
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

class QDialog;
class QWidget;

// What the window tests share: a real program folder on disk, and a recorder
// standing in for the user in front of the message box, the error box and the
// open-file dialog, and for the system that opens start scripts and addresses.
namespace kx::test {

namespace fs = std::filesystem;

// The program folder of the window tests: every game's DOSBox configuration
// as shipped (shippedConfig), no game installed, below a subfolder.
class LauncherFolder : public ProgramFolder {
public:
    explicit LauncherFolder(std::string_view subfolder = "launcher") : ProgramFolder(subfolder) {
        shipConfigs();
    }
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

// Makes every way out of the program fail the running test at once, without
// a window, and return: the message box, the error box and the open-file
// dialog (as cancelled), the opening of a start script (as taken, nothing
// started) and of a web address (nothing opened). In place from the start of
// every window test program; a Recorder replaces it for a test that expects
// any of them, RealBoxes for one that shows the boxes.
void failOnTheUnexpected();

// The real boxes and the real dialog while it lives, for tests that show them.
class RealBoxes {
public:
    RealBoxes();
    ~RealBoxes();
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;
};

// Runs show(), which opens a real modal box or dialog, and meanwhile hands
// it to act, which must close it; a box still open after 5 s is closed. False
// when the box did not open or did not close.
bool whileOpen(const std::function<void()>& show, const std::function<void(QDialog&)>& act);

// Takes the place of the user and of the system for one test: every message,
// error, opened address and opened start script is recorded (in `events`,
// in order), and the open-file dialog is answered from `dialogAnswers`
// (an empty optional cancels). Puts the failing handlers back when it goes.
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
        std::string text; // what its writer handed over with it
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

// The control of window named prefix followed by n (PlayBut3, InstallBut1), as
// the windows name their rows' controls; null when there is none.
QWidget* control(const QObject& window, const char* prefix, int n);

// A click of the left button in the middle of control, as the user gives it.
void click(QWidget* control);

// A file's path as the windows show it.
QString path(const fs::path& file);

// Waits until the window is on the (offscreen) screen.
bool shownAndExposed(QWidget& window);

// The system's double-click interval set to milliseconds while it lives, as a
// user sets it: tests that click at given times do not depend on the
// machine's setting, nor on a busy machine keeping a narrow margin.
class DoubleClickInterval {
public:
    explicit DoubleClickInterval(int milliseconds);
    ~DoubleClickInterval();
    DoubleClickInterval(const DoubleClickInterval&) = delete;
    DoubleClickInterval& operator=(const DoubleClickInterval&) = delete;

private:
    int m_before;
};

} // namespace kx::test
