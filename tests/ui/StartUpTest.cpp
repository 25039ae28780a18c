// Start-up from a program folder whose path holds a Russian letter: the
// message, then the end of the program. (A program of its own: the end of
// the program cannot be taken back.)

#include "UiFixture.h"

#include "ui/Application.h"
#include "ui/Unit1.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

using namespace kx;
using namespace kx::test;
using kx::ui::TForm1;

class StartUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cyrillicProgramFolderEndsTheProgram() {
        LauncherFolder folder("Игры/Launcher");
        folder.install(1);
        Recorder recorder;
        TForm1 form(folder.layout());

        form.show();

        const QString before =
            QString::fromStdString((folder.root().parent_path().parent_path() / "").string());
        QCOMPARE(
            recorder.messages,
            QStringList{QStringLiteral("В пути замечены русские буквы \"") + before +
                        QStringLiteral("&И\" - из-за особенностей DosBox, игры не будут работать."
                                       "\r\n\r\nПоложите программу в папку например C:\\Games")});
        QVERIFY(ui::applicationTerminated());

        QTimer watchdog;
        watchdog.callOnTimeout([] { QCoreApplication::exit(1); });
        watchdog.start(5000);
        QCOMPARE(QCoreApplication::exec(), 0); // the event loop ends at once
        QCOMPARE(recorder.startScripts.size(), 0u);
    }
};

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
