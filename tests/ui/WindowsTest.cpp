// What only the Windows program does, on its real window and real files under
// the system's own rules: the file dialog answers with backslashes and a
// drive, and play hands the start script to the shell (ShellExecuteW), whose
// command interpreter starts the recording dosbox.exe in the DOSBox folder.

#include "Restrictions.h"
#include "UiFixture.h"
#include "WindowsFiles.h"

#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;

class WindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "C:\Some Folder\SIERRA.EXE", as the system's dialog gives it: the
    // folder part before the last backslash is copied from.
    void findOnPcTakesTheDialogsBackslashPath() {
        LauncherFolder folder;
        TempDir elsewhere("kx-source");
        const fs::path source = elsewhere.path() / "Some Folder";
        fs::create_directories(source);
        std::ofstream(source / "SIERRA.EXE") << "game";
        std::ofstream(source / "RESOURCE.001") << "data";
        const QString answer =
            QDir::toNativeSeparators(QString::fromStdWString((source / "SIERRA.EXE").wstring()));
        QVERIFY(answer.contains(QStringLiteral(":\\")));
        QVERIFY(answer.endsWith(QStringLiteral("\\Some Folder\\SIERRA.EXE")));
        Recorder recorder;
        recorder.dialogAnswers = {answer};
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));

        click(control(form, "FindPC", 5));

        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(readBytes(folder.gameFolder(5) / "SIERRA.EXE"), std::string("game"));
        QCOMPARE(readBytes(folder.gameFolder(5) / "RESOURCE.001"), std::string("data"));
        QTRY_VERIFY_WITH_TIMEOUT(control(form, "PlayBut", 5)->isEnabled(), 2500);
    }

    // A chosen program that is itself hidden is not among the listed files:
    // alone in its folder, nothing is copied and nothing is said.
    void findOnPcWithAHiddenProgramCopiesNothingAndSaysNothing() {
        LauncherFolder folder;
        TempDir elsewhere("kx-source");
        const fs::path program = elsewhere.path() / "SIERRA.EXE";
        std::ofstream(program) << "game";
        QVERIFY(makeHidden(program));
        Recorder recorder;
        recorder.dialogAnswers = {
            QDir::toNativeSeparators(QString::fromStdWString(program.wstring()))};
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));

        click(control(form, "FindPC", 6));

        QCOMPARE(recorder.dialogOpenings.size(), 1u);
        QVERIFY(recorder.events.isEmpty());
        QVERIFY(fs::is_empty(folder.gameFolder(6)));
        QCOMPARE(form.windowTitle(), QStringLiteral("KX Launcher 0.1b"));
        QVERIFY(form.FindGamesTimer->isActive());
    }

    // Play through the real shell: the start script runs in the system's
    // command interpreter, which starts dosbox.exe of the DOSBox folder.
    void playStartsDosboxThroughTheShell() {
        LauncherFolder folder("Program Files & 50% Games");
        folder.install(2);
        const fs::path dosboxFolder = folder.startScript().parent_path();
        const fs::path recorderProgram =
            fs::path(QCoreApplication::applicationDirPath().toStdWString()) /
            "kx_launch_recorder.exe";
        fs::copy_file(recorderProgram, dosboxFolder / "dosbox.exe",
                      fs::copy_options::overwrite_existing);
        Recorder recorder;
        platform::setStartScriptOpener({}); // the system's own
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QTRY_VERIFY_WITH_TIMEOUT(control(form, "PlayBut", 2)->isEnabled(), 2500);

        click(control(form, "PlayBut", 2));

        const fs::path record = dosboxFolder / "launch-record.txt";
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record), 30000);
        std::istringstream lines(readBytes(record));
        std::string arguments, current, mounted;
        std::getline(lines, arguments);
        std::getline(lines, current);
        std::getline(lines, mounted);
        auto same = [](const std::string& utf8, const fs::path& path) {
            return QDir::cleanPath(QString::fromStdString(utf8).trimmed())
                       .compare(QDir::cleanPath(QString::fromStdWString(path.wstring())),
                                Qt::CaseInsensitive) == 0;
        };
        QCOMPARE(QString::fromStdString(arguments).trimmed(), QStringLiteral("-conf KX2.conf"));
        QVERIFY2(same(current, dosboxFolder), current.c_str());
        QVERIFY2(same(mounted, folder.gameFolder(2)), mounted.c_str());
        QVERIFY(recorder.events.isEmpty());
    }

    // A DOSBox whose window comes 2 s after its process: a click 0.5 s after
    // its process appears is part of the start under way and starts nothing;
    // play says nothing once the window is up.
    void playHoldsAClickUntilTheWindowIsUp() {
        LauncherFolder folder("Program Files & 50% Games");
        folder.install(2);
        const fs::path dosboxFolder = folder.startScript().parent_path();
        const fs::path standIn = fs::path(QCoreApplication::applicationDirPath().toStdWString()) /
                                 "kx_start_stand_in.exe";
        fs::copy_file(standIn, dosboxFolder / "dosbox.exe", fs::copy_options::overwrite_existing);
        std::ofstream(dosboxFolder / "stand-in.txt") << "slow";
        Recorder recorder;
        platform::setStartScriptOpener({}); // the system's own
        TForm1 form(folder.layout());
        QVERIFY(shownAndExposed(form));
        QWidget* play = control(form, "PlayBut", 2);
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 2500);
        // The second click, handled while the first waits for the window.
        bool windowUpAtSecondClick = true;
        std::atomic<bool> secondDone = false;
        std::thread second([&] {
            for (int i = 0; i < 600 && !fs::exists(dosboxFolder / "starts.txt"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            QMetaObject::invokeMethod(
                play,
                [&] {
                    windowUpAtSecondClick = fs::exists(dosboxFolder / "window.txt");
                    click(play);
                },
                Qt::BlockingQueuedConnection);
            secondDone = true;
        });

        click(play);
        const bool windowUp = fs::exists(dosboxFolder / "window.txt");
        // Events are handled meanwhile: the second click may come only now.
        QTRY_VERIFY_WITH_TIMEOUT(secondDone.load(), 40000);
        second.join();
        releaseSlowStandIn(dosboxFolder);

        QVERIFY(windowUp);
        QVERIFY(!windowUpAtSecondClick);
        QCOMPARE(readBytes(dosboxFolder / "starts.txt"), std::string("start\n"));
        QVERIFY(recorder.events.isEmpty());
    }
};

QTEST_MAIN(WindowsTest)
#include "WindowsTest.moc"
