/*
 * Replaces the program's ways out, which are its boxes, its file dialog, the start script opener
 * and web addresses, with handlers that either fail the running test or record what happened. The
 * handlers are shared by the whole process and the last one set wins. Recorder and RealBoxes set
 * theirs on construction, and on destruction put back the failing handlers, not the ones they
 * found. Their lifetimes therefore must not overlap if the outer one is still needed: a Recorder
 * alive during whileOpen records nothing afterwards.
 */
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
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace kx::test {

namespace {

// The schemes of the addresses the launcher opens.
const QString webSchemes[] = {QStringLiteral("http"), QStringLiteral("https")};

// Fails the running test. From any thread: a start script is opened off the
// GUI thread, which meanwhile handles posted events.
void unexpected(const QString& what) {
    const auto fail = [what] {
        QTest::qFail(qPrintable(QStringLiteral("unexpected ") + what), __FILE__, __LINE__);
    };
    // A blocking queued call to the caller's own thread would deadlock, so the GUI thread fails
    // directly. Another thread waits until the GUI thread has run the failure, which needs that
    // thread to be handling events.
    QCoreApplication* application = QCoreApplication::instance();
    if (QThread::currentThread() == application->thread())
        fail();
    else
        QMetaObject::invokeMethod(application, fail, Qt::BlockingQueuedConnection);
}

// Takes the web addresses opened while no Recorder does.
class UnexpectedAddresses : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The schemes are released first, so that no address is sent to a destroyed receiver.
    ~UnexpectedAddresses() override {
        for (const QString& scheme : webSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

public Q_SLOTS:
    void openUrl(const QUrl& url) { unexpected(QStringLiteral("web address: ") + url.toString()); }
};

// The slot is looked up by name, so receiver must have a slot openUrl taking a QUrl. A scheme has
// one handler, and a later receiver displaces the earlier.
void handleWebAddresses(QObject* receiver) {
    for (const QString& scheme : webSchemes)
        QDesktopServices::setUrlHandler(scheme, receiver, "openUrl");
}

} // namespace

void failOnTheUnexpected() {
    using namespace kx::ui;
    MessageBox::setRecorder(
        [](const QString& text) { unexpected(QStringLiteral("message box: ") + text); });
    ErrorBox::setRecorder(
        [](const QString& text) { unexpected(QStringLiteral("error box: ") + text); });
    TOpenDialog::setAnswerer([](const TOpenDialog& dialog) -> std::optional<QString> {
        unexpected(QStringLiteral("file dialog for ") + dialog.Filter());
        return std::nullopt;
    });
    platform::setStartScriptOpener(
        [](const std::string& path, std::string_view,
           platform::WindowHandle) -> std::optional<platform::ProgramEnd> {
            unexpected(QStringLiteral("start script: ") + QString::fromStdString(path));
            return std::nullopt;
        });
    // One receiver for the whole program, which goes with the application.
    static auto* const addresses = new UnexpectedAddresses(QCoreApplication::instance());
    // Registered again on every call, since a Recorder may have taken the schemes; the receiver
    // itself is built only on the first call.
    handleWebAddresses(addresses);
}

// Every test program of the windows starts with the failing handlers in place.
Q_COREAPP_STARTUP_FUNCTION(failOnTheUnexpected)

RealBoxes::RealBoxes() {
    // Only the boxes and the dialog become real; start scripts and web addresses keep the handlers
    // they had.
    ui::MessageBox::setRecorder({});
    ui::ErrorBox::setRecorder({});
    ui::TOpenDialog::setAnswerer({});
}

RealBoxes::~RealBoxes() {
    failOnTheUnexpected();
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
        // Recorded before the callback runs, so onMessage already finds its own text in both
        // lists.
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
        // Running out of answers counts as cancelling. With one path queued, the first opening
        // picks it and the second is cancelled.
        if (dialogAnswers.empty())
            return std::nullopt;
        std::optional<QString> answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    });
    platform::setStartScriptOpener(
        [this](const std::string& path, std::string_view text,
               platform::WindowHandle owner) -> std::optional<platform::ProgramEnd> {
            // The text arrives as a view, so it is copied to stay readable after the call.
            startScripts.push_back({path, std::string(text), owner});
            events << QStringLiteral("start: ") + QString::fromStdString(path);
            return std::nullopt;
        });
    handleWebAddresses(this);
}

Recorder::~Recorder() {
    failOnTheUnexpected();
}

void Recorder::openUrl(const QUrl& url) {
    urls << url;
    events << QStringLiteral("url: ") + url.toString();
}

bool whileOpen(const std::function<void()>& show, const std::function<void(QDialog&)>& act) {
    const RealBoxes real;
    bool opened = false;
    // Queued before show(), which blocks in the box's own event loop; the timer fires inside that
    // loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        opened = true;
        // If the box is never exposed, act is skipped and the watchdog has to close it, which
        // makes the result false.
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
    // The timer repeats, so a second box opened after the first was closed is closed 5 s later
    // too.
    watchdog.start(5000);
    show();
    // If act leaves the box open, opened is true but closedByWatchdog is too, so the result is
    // false.
    return opened && !closedByWatchdog;
}

QWidget* control(const QObject& window, const char* prefix, int n) {
    return window.findChild<QWidget*>(QString::fromLatin1(prefix) + QString::number(n));
}

void click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

QString path(const fs::path& file) {
    return QString::fromStdString(file.string());
}

bool shownAndExposed(QWidget& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

// The old interval is read in the initializer list, before the body overwrites it.
DoubleClickInterval::DoubleClickInterval(int milliseconds)
    : m_before(QGuiApplication::styleHints()->mouseDoubleClickInterval()) {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(milliseconds);
}

DoubleClickInterval::~DoubleClickInterval() {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(m_before);
}

} // namespace kx::test

#include "UiFixture.moc"
