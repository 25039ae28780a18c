// The row commands as a user runs them, by clicks on the shown window: play,
// find on the PC and download, on real files.

#include "UiFixture.h"

#include "acquire/Download.h"
#include "catalogue/GameTable.h"
#include "ui/Unit1.h"

#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;

namespace {

const QString mainCaption = QStringLiteral("KX Launcher 0.1b");

QString progress(int percent) {
    return QStringLiteral("-- Идёт копирование игры... -- (%1%)").arg(percent);
}

// The double-click interval of the tests that click at given times.
constexpr int doubleClick = 800;

// A shown main window after its first poll.
struct ShownWindow {
    explicit ShownWindow(const LauncherFolder& folder) : form(folder.layout()) {
        shown = shownAndExposed(form) &&
                QTest::qWaitFor([this] { return form.FindGamesTimer->interval() == 1000; }, 1000);
    }
    TForm1 form;
    bool shown;
};

} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playWritesTheFilesAndOpensTheStartScript() {
        LauncherFolder folder;
        folder.install(2);
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QWidget* play = control(window.form, "PlayBut", 2);
        QVERIFY(play->isEnabled());

        click(play);

        QCOMPARE(recorder.events,
                 QStringList{QStringLiteral("start: ") + path(folder.startScript())});
        QCOMPARE(recorder.startScripts.front().owner,
                 static_cast<platform::WindowHandle>(window.form.winId()));
        QCOMPARE(readBytes(folder.config(2)), folder.configAfterStart(2));
        QCOMPARE(readBytes(folder.startScript()), folder.startScriptFor(2));
        QCOMPARE(recorder.startScripts.front().text, folder.startScriptFor(2));
    }

    void playWithoutConfigurationShowsItsMessage() {
        LauncherFolder folder;
        folder.install(3);
        fs::remove(folder.config(3));
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);

        click(control(window.form, "PlayBut", 3));

        // The path as the system writes it: with its own separator.
        const QString relative = QDir::toNativeSeparators(QStringLiteral("data/_dosbox/KX3.conf"));
        QCOMPARE(recorder.events, QStringList{QStringLiteral("message: Файл \"") + relative +
                                              QStringLiteral("\" не найден!")});
        QVERIFY(!fs::exists(folder.startScript()));
    }

    // With DOSBox neither in the DOSBox folder nor on PATH, play says what is
    // missing and where it looked, with the advice for the system, and writes
    // nothing. With DOSBox on PATH only, it plays.
    void playWithoutDosboxSaysWhereItLooked() {
        const bool windows = platform::separator() == '\\';
        LauncherFolder folder;
        folder.install(2);
        fs::remove(folder.dosboxFolder() / "dosbox.exe"); // as the Windows packages ship it
        const fs::path emptyPath = folder.root() / "empty";
        const fs::path dosboxPath = folder.root() / "DOSBox 0.74";
        fs::create_directories(emptyPath);
        fs::create_directories(dosboxPath);
        const auto pathOf = [&](const fs::path& first, const fs::path& second) {
            return QByteArray::fromStdString(first.string() + (windows ? ";" : ":") +
                                             second.string());
        };
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", pathOf(emptyPath, emptyPath));
        const std::string configBefore = readBytes(folder.config(2));
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);

        click(control(window.form, "PlayBut", 2));
        qputenv("PATH", oldPath);

        const QString advice =
            windows ? QStringLiteral("Положите DOSBox в папку data\\_dosbox.\r\n\r\nВозможно, "
                                     "dosbox.exe удалила из папки data\\_dosbox антивирусная "
                                     "программа: восстановите его из карантина антивируса или "
                                     "распакуйте пакет программы заново.")
                    : QStringLiteral("Установите DOSBox (пакет dosbox) или положите его в папку "
                                     "data/_dosbox.");
        QCOMPARE(recorder.events,
                 QStringList{QStringLiteral("message: Не найден DOSBox: программы dosbox нет ни в "
                                            "одной из папок, где её ищет программа: \"") +
                             path(folder.dosboxFolder() / "") + QStringLiteral("\", \"") +
                             path(emptyPath) + QStringLiteral("\".\r\n\r\n") + advice});
        QVERIFY(!fs::exists(folder.startScript()));
        QCOMPARE(readBytes(folder.config(2)), configBefore);

        // Once DOSBox is on PATH, play starts it.
        const fs::path dosbox = dosboxPath / (windows ? "dosbox.exe" : "dosbox");
        writeBytes(dosbox, windows ? programImageHeader() : "#!/bin/sh\n");
        fs::permissions(dosbox, fs::perms::owner_all);
        qputenv("PATH", pathOf(emptyPath, dosboxPath));
        click(control(window.form, "PlayBut", 2));
        qputenv("PATH", oldPath);
        QCOMPARE(recorder.startScripts.size(), 1u);
    }

    // A DOSBox that is there but is no program, or that ends at once with a
    // failure, is never silent: a file that is no program is refused before
    // anything is written; a DOSBox that fails gets a box with its own error
    // line. One that runs says nothing. The hand-over is the system's own.
    void playWithADosboxThatCannotStartSaysWhy_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("runsScripts"); // a script stands in for a program here
        QTest::addColumn<QString>("message");  // %1: DOSBox's file; empty: none
        const QString advice =
            platform::separator() == '\\'
                ? QStringLiteral("\r\n\r\nПоложите DOSBox в папку data\\_dosbox.")
                : QStringLiteral("\r\n\r\nУстановите DOSBox (пакет dosbox) или положите его в "
                                 "папку data/_dosbox.");
        QTest::newRow("empty") << QByteArray() << false
                               << QStringLiteral("Файл DOSBox \"%1\" пуст: это не программа.") +
                                      advice;
        QTest::newRow("random bytes")
            << QByteArray::fromStdString(randomBytes(64 * 1024)) << false
            << QStringLiteral("Файл DOSBox \"%1\" - не программа.") + advice;
        QTest::newRow("an error line and status 1")
            << QByteArray("#!/bin/sh\necho 'Exit to error: could not open video' >&2\nexit 1\n")
            << true
            << QStringLiteral("DOSBox \"%1\" завершился сразу после запуска с кодом 1.\r\n\r\n"
                              "DOSBox сообщил: \"Exit to error: could not open video\"");
        QTest::newRow("runs") << QByteArray("#!/bin/sh\nsleep 3\n") << true << QString();
    }

    void playWithADosboxThatCannotStartSaysWhy() {
        QFETCH(QByteArray, content);
        QFETCH(bool, runsScripts);
        QFETCH(QString, message);
        const bool windows = platform::separator() == '\\';
        if (runsScripts && windows)
            QSKIP("the Windows side starts programs: tests/platform/windows");
        LauncherFolder folder;
        folder.install(2);
        const fs::path dosbox = folder.dosboxFolder() / (windows ? "dosbox.exe" : "dosbox");
        writeBytes(dosbox, content.toStdString());
        fs::permissions(dosbox, fs::perms::owner_all);
        const std::string configBefore = readBytes(folder.config(2));
        Recorder recorder;
        platform::setStartScriptOpener({}); // the system's own
        ShownWindow window(folder);
        QVERIFY(window.shown);

        click(control(window.form, "PlayBut", 2));

        QCOMPARE(recorder.events, message.isEmpty() ? QStringList()
                                                    : QStringList{QStringLiteral("message: ") +
                                                                  message.arg(path(dosbox))});
        // A file that is no program is found out before anything is written.
        QCOMPARE(fs::exists(folder.startScript()), runsScripts);
        QCOMPARE(readBytes(folder.config(2)) == configBefore, !runsScripts);
    }

    // The system's own hand-over lasts while DOSBox starts (on Windows until
    // its window is up: WindowsTest): a click 0.5 s after its process
    // appears is part of the start under way and starts nothing.
    void playHoldsAClickWhileDosboxStarts() {
        if (platform::separator() == '\\')
            QSKIP("the Windows side starts programs: WindowsTest");
        // Well below 0.5 s: a start taken at once would let the click through.
        const DoubleClickInterval interval(200);
        LauncherFolder folder;
        folder.install(2);
        const fs::path starts = folder.root() / "starts.txt";
        const fs::path dosbox = folder.dosboxFolder() / "dosbox";
        writeBytes(dosbox, "#!/bin/sh\necho start >> '" + starts.string() + "'\nsleep 3\n");
        fs::permissions(dosbox, fs::perms::owner_all);
        Recorder recorder;
        platform::setStartScriptOpener({}); // the system's own
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QWidget* play = control(window.form, "PlayBut", 2);
        std::atomic<bool> secondDone = false;
        std::thread second([&] {
            for (int i = 0; i < 400 && !fs::exists(starts); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            QMetaObject::invokeMethod(
                play, [play] { click(play); }, Qt::BlockingQueuedConnection);
            secondDone = true;
        });

        click(play);
        QTRY_VERIFY_WITH_TIMEOUT(secondDone.load(), 20000);
        second.join();

        QCOMPARE(readBytes(starts), std::string("start\n"));
        QVERIFY(recorder.events.isEmpty());
    }

    // An error ends the command in the error box, and the program goes on.
    void playFailureShowsTheErrorBox() {
        LauncherFolder folder;
        folder.install(1);
        writeBytes(folder.config(1), "[autoexec]\r\n# too short\r\n");
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QWidget* play = control(window.form, "PlayBut", 1);

        click(play);
        // The message ends with ")", so no period is added.
        QCOMPARE(recorder.events,
                 QStringList{QStringLiteral("error: List index out of bounds (2)")});
        QVERIFY(!fs::exists(folder.startScript()));

        writeBytes(folder.config(1), shippedConfig);
        click(play);
        QCOMPARE(recorder.startScripts.size(), 1u);
        QVERIFY(window.form.FindGamesTimer->isActive());
    }

    // One start per intent: a second click on a play button while the start
    // it began is under way (within the double-click interval) starts nothing
    // and writes nothing. A deliberate later click starts the game again, and
    // another game's button is not held back.
    void playStartsOncePerIntent_data() {
        QTest::addColumn<int>("second"); // the game of the second click
        QTest::addColumn<int>("gap");    // milliseconds after the first click
        QTest::addColumn<QList<int>>("started");
        QTest::newRow("double click, 50 ms") << 2 << 50 << QList<int>{2};
        QTest::newRow("second click 300 ms later") << 2 << 300 << QList<int>{2};
        QTest::newRow("click after the interval") << 2 << doubleClick + 100 << QList<int>{2, 2};
        QTest::newRow("another game, 50 ms later") << 3 << 50 << QList<int>{2, 3};
    }
    void playStartsOncePerIntent() {
        QFETCH(int, second);
        QFETCH(int, gap);
        QFETCH(QList<int>, started);
        const DoubleClickInterval interval(doubleClick);
        LauncherFolder folder;
        folder.install(2);
        folder.install(3);
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);

        click(control(window.form, "PlayBut", 2));
        QTest::qWait(gap); // the window handles its events meanwhile
        click(control(window.form, "PlayBut", second));

        QStringList expected, handedOver;
        for (int n : started)
            expected << QString::fromStdString(folder.startScriptFor(n));
        for (const auto& script : recorder.startScripts)
            handedOver << QString::fromStdString(script.text);
        QCOMPARE(handedOver, expected);
        QCOMPARE(readBytes(folder.startScript()), folder.startScriptFor(started.back()));
    }

    // A hand-over that lasts longer than the interval (as when another
    // launcher's play of the folder goes first): a click handled during it,
    // and one handled right after it (input held back meanwhile arrives
    // then), start nothing; a click once the interval has passed since the
    // take starts again.
    void playHeldUntilTheScriptIsTaken() {
        const DoubleClickInterval interval(doubleClick);
        LauncherFolder folder;
        folder.install(4);
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QWidget* play = control(window.form, "PlayBut", 4);
        std::atomic<int> handOvers = 0;
        platform::setStartScriptOpener(
            [&](const std::string&, std::string_view,
                platform::WindowHandle) -> std::optional<platform::ProgramEnd> {
                // Off the GUI thread, which handles the click meanwhile.
                if (++handOvers == 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(doubleClick + 200));
                    QMetaObject::invokeMethod(
                        play, [play] { click(play); }, Qt::BlockingQueuedConnection);
                }
                return std::nullopt;
            });

        click(play);
        QCOMPARE(handOvers.load(), 1);
        click(play);
        QCOMPARE(handOvers.load(), 1);
        QTest::qWait(doubleClick + 100);
        click(play);
        QCOMPARE(handOvers.load(), 2);
    }

    void findOnPcTakesOnlyTheExactName() {
        LauncherFolder folder;
        SourceFolder source;
        const fs::path lowerCase = source.put("sciv.exe");
        source.put("RESOURCE.001");
        Recorder recorder;
        recorder.dialogAnswers = {path(lowerCase)};
        ShownWindow window(folder);
        QVERIFY(window.shown);

        click(control(window.form, "FindPC", 3));

        QCOMPARE(recorder.dialogOpenings.size(), 1u);
        QCOMPARE(recorder.dialogOpenings[0].filter, QStringLiteral("SCIV.EXE"));
        QCOMPARE(recorder.dialogOpenings[0].fileName, QString());
        QCOMPARE(recorder.events, QStringList{QStringLiteral("message: Нужно выбрать SCIV.EXE")});
        QVERIFY(fs::is_directory(folder.gameFolder(3))); // created before the dialog, and kept
        QVERIFY(fs::is_empty(folder.gameFolder(3)));
        QCOMPARE(window.form.windowTitle(), mainCaption);
        QVERIFY(window.form.FindGamesTimer->isActive());
    }

    // The dialog remembers the last confirmed name across rows.
    void findOnPcCancelWithARememberedName() {
        LauncherFolder folder;
        SourceFolder source;
        const fs::path program = source.put("SIERRA.EXE");
        source.put("RESOURCE.MAP");
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);

        recorder.dialogAnswers = {path(program)};
        click(control(window.form, "FindPC", 5));
        QVERIFY(fs::exists(folder.gameFolder(5) / "RESOURCE.MAP"));
        QVERIFY(recorder.messages.isEmpty());

        recorder.dialogAnswers = {std::nullopt};
        click(control(window.form, "FindPC", 6)); // game 6 has the same program name
        QVERIFY(recorder.messages.isEmpty());
        QVERIFY(fs::is_empty(folder.gameFolder(6)));

        recorder.dialogAnswers = {std::nullopt};
        click(control(window.form, "FindPC", 1));
        QCOMPARE(recorder.messages, QStringList{QStringLiteral("Нужно выбрать SCIDHUV.EXE")});

        QCOMPARE(recorder.dialogOpenings.size(), 3u);
        QCOMPARE(recorder.dialogOpenings[1].filter, QStringLiteral("SIERRA.EXE"));
        QCOMPARE(recorder.dialogOpenings[1].fileName, path(program));
        QCOMPARE(recorder.dialogOpenings[2].filter, QStringLiteral("SCIDHUV.EXE"));
        QCOMPARE(recorder.dialogOpenings[2].fileName, path(program));
    }

    void findOnPcCopiesWithProgressAndPlayFollows() {
        LauncherFolder folder;
        SourceFolder source;
        source.put("RESOURCE.000");
        source.put("RESOURCE.CFG");
        const fs::path program = source.put("SCIDHUV.EXE");
        Recorder recorder;
        recorder.dialogAnswers = {path(program)};
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QSignalSpy captions(&window.form, &QWidget::windowTitleChanged);
        QWidget* play = control(window.form, "PlayBut", 1);

        click(control(window.form, "FindPC", 1));

        QStringList shown;
        for (const auto& caption : captions)
            shown << caption.at(0).toString();
        QCOMPARE(shown, QStringList({progress(0), progress(50), progress(100), mainCaption}));
        QVERIFY(recorder.events.isEmpty());
        for (const char* name : {"RESOURCE.000", "RESOURCE.CFG", "SCIDHUV.EXE"})
            QCOMPARE(readBytes(folder.gameFolder(1) / name), std::string(name));

        // Polling resumed with a fresh period: play follows at the next poll.
        QVERIFY(window.form.FindGamesTimer->isActive());
        QVERIFY(window.form.FindGamesTimer->remainingTime() > 500);
        QVERIFY(!play->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 2500);
        QVERIFY(control(window.form, "FindPC", 1)->isHidden());
    }

    // A failure in the middle of the copy: the caption is back and polling
    // runs again by the time the error shows; what was copied stays.
    void findOnPcFailureInTheMiddle() {
        LauncherFolder folder;
        SourceFolder source;
        for (const char* name : {"1", "2", "3", "4"})
            source.put(name);
        const fs::path program = source.put("SCIDHUV.EXE");
        writeBytes(folder.gameFolder(1) / "3", "old 3");
        fs::permissions(folder.gameFolder(1) / "3",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        Recorder recorder;
        recorder.dialogAnswers = {path(program)};
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QSignalSpy captions(&window.form, &QWidget::windowTitleChanged);
        QString captionAtError;
        bool pollingAtError = false;
        recorder.onError = [&](const QString&) {
            captionAtError = window.form.windowTitle();
            pollingAtError = window.form.FindGamesTimer->isActive();
        };

        click(control(window.form, "FindPC", 1));

        // The system's text, then the file it concerns: the read-only target.
        QCOMPARE(recorder.events, QStringList{QStringLiteral("error: File access denied.\n") +
                                              path(folder.gameFolder(1) / "3") + u'.'});
        QCOMPARE(captionAtError, mainCaption);
        QVERIFY(pollingAtError);
        QCOMPARE(captions.last().at(0).toString(), mainCaption);
        QCOMPARE(captions.at(2).at(0).toString(), progress(50));
        QCOMPARE(readBytes(folder.gameFolder(1) / "1"), "1");
        QCOMPARE(readBytes(folder.gameFolder(1) / "2"), "2");
        QCOMPARE(readBytes(folder.gameFolder(1) / "3"), "old 3");
        QVERIFY(!fs::exists(folder.gameFolder(1) / "4"));
        QVERIFY(!fs::exists(folder.marker(1)));
    }

    // Without the data folder the game folder cannot be made: the error shows
    // before any dialog opens, with the caption back and polling on.
    void findOnPcWithoutTheDataFolder() {
        LauncherFolder folder;
        fs::remove_all(folder.root() / "data");
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);
        QString captionAtError;
        bool pollingAtError = false;
        recorder.onError = [&](const QString&) {
            captionAtError = window.form.windowTitle();
            pollingAtError = window.form.FindGamesTimer->isActive();
        };

        click(control(window.form, "FindPC", 2));

        QCOMPARE(recorder.events, QStringList{QStringLiteral("error: Invalid filename.\n") +
                                              path(folder.gameFolder(2)) + u'.'});
        QVERIFY(recorder.dialogOpenings.empty());
        QCOMPARE(captionAtError, mainCaption);
        QVERIFY(pollingAtError);
        QCOMPARE(window.form.windowTitle(), mainCaption);
        QVERIFY(!fs::exists(folder.root() / "data"));
    }

    // Each row's link does its game's download action (the table of actions
    // is the core's): the message first, then the address, at every click.
    void download_data() {
        QTest::addColumn<int>("n");
        for (int n = 1; n <= GameCount; ++n)
            QTest::newRow(GameDir[n].data()) << n;
    }

    void download() {
        QFETCH(int, n);
        LauncherFolder folder;
        Recorder recorder;
        ShownWindow window(folder);
        QVERIFY(window.shown);

        QWidget* link = control(window.form, "DownLink", n);
        click(link);
        click(link); // every click opens the address anew

        const DownloadAction action = downloadAction(n);
        QStringList once;
        if (action.message)
            once << QStringLiteral("message: ") + QString::fromStdString(*action.message);
        once << QStringLiteral("url: ") + QString::fromStdString(action.url);
        QCOMPARE(recorder.events, once + once);
    }
};

QTEST_MAIN(CommandsTest)
#include "CommandsTest.moc"
