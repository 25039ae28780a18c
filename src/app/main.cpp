// The launcher program: the main window over the program folder of this
// executable, the settings window, and the event loop until the main window
// closes. It reads no command-line arguments and always exits with code 0.

#include "catalogue/PathStyle.h"
#include "catalogue/Paths.h"
#include "launch/DosboxEnvironment.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"

#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

int main(int argc, char* argv[]) {
    // Before any thread runs: the games' DOSBox inherits it. Where the system
    // refuses, DOSBox starts with SDL's own choice of driver.
    kx::prepareDosboxEnvironment(kx::nativePathStyle());
    QApplication application(argc, argv);
    // The title only: a display name would be appended to every window caption.
    QApplication::setApplicationName(kx::ui::applicationTitle());
    QIcon icon;
    // The window needs no more; the 256-pixel picture is for the desktop entry.
    // Read by Qt's own PNG reader alone: a reader left to find the format
    // loads every image format plugin to ask it (some 0.3 MiB of memory).
    for (int size : {16, 32, 48, 64}) {
        QImageReader reader(QStringLiteral(":/icons/kx-launcher-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    QApplication::setWindowIcon(icon);

    // Without its own folder the launcher cannot know which games are its own:
    // it says so and ends, touching nothing.
    const auto layout = kx::Layout::ofRunningProgram();
    if (!layout) {
        kx::ui::MessageBox::show(kx::programFolderUnknownMessage());
        return 0;
    }
    kx::ui::TForm1 Form1(*layout);
    kx::ui::TForm2 Form2;
    Form1.setSettingsWindow(&Form2);

    Form1.show(); // runs FormShow: the install-path check and the start of polling
    if (!kx::ui::applicationTerminated())
        QApplication::exec();
    return 0;
}
