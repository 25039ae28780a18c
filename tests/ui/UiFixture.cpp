#include "UiFixture.h"

#include "catalogue/GameTable.h"
#include "ui/ErrorBox.h"
#include "ui/MessageBox.h"
#include "ui/Vcl.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace kx::test {

namespace {

void unexpected(const QString& what) {
    QTest::qFail(qPrintable(QStringLiteral("unexpected ") + what), __FILE__, __LINE__);
}

} // namespace

void failOnUnexpectedBoxes() {
    using namespace kx::ui;
    MessageBox::setRecorder(
        [](const QString& text) { unexpected(QStringLiteral("message box: ") + text); });
    ErrorBox::setRecorder(
        [](const QString& text) { unexpected(QStringLiteral("error box: ") + text); });
    TOpenDialog::setAnswerer([](const TOpenDialog& dialog) -> std::optional<QString> {
        unexpected(QStringLiteral("file dialog for ") + dialog.Filter());
        return std::nullopt;
    });
}

// Every test program of the windows starts with the failing handlers in place.
Q_COREAPP_STARTUP_FUNCTION(failOnUnexpectedBoxes)

RealBoxes::RealBoxes() {
    ui::MessageBox::setRecorder({});
    ui::ErrorBox::setRecorder({});
    ui::TOpenDialog::setAnswerer({});
}

RealBoxes::~RealBoxes() {
    failOnUnexpectedBoxes();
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
    platform::setStartScriptOpener(
        [this](const std::string& path, std::string_view text,
               platform::WindowHandle owner) -> std::optional<platform::StartFailure> {
            startScripts.push_back({path, std::string(text), owner});
            events << QStringLiteral("start: ") + QString::fromStdString(path);
            return std::nullopt;
        });
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "openUrl");
}

Recorder::~Recorder() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    platform::setStartScriptOpener({});
    failOnUnexpectedBoxes();
}

void Recorder::openUrl(const QUrl& url) {
    urls << url;
    events << QStringLiteral("url: ") + url.toString();
}

bool whileOpen(const std::function<void()>& show, const std::function<void(QDialog&)>& act) {
    const RealBoxes real;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        opened = true;
        if (QTest::qWaitForWindowExposed(box))
            act(*box);
    });
    QTimer watchdog;
    bool closedByWatchdog = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        closedByWatchdog = true;
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    watchdog.start(5000);
    show();
    return opened && !closedByWatchdog;
}

bool shownAndExposed(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

DoubleClickInterval::DoubleClickInterval(int milliseconds)
    : m_before(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
}

DoubleClickInterval::~DoubleClickInterval() {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_before);
}

} // namespace kx::test
