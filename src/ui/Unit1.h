#pragma once

#include "catalogue/Paths.h"
#include "ui/StartGuard.h"
#include "ui/Vcl.h"

#include <string>

// The main window: one row per game (title, play button, not-found note, find
// and download links), the settings button and the links check box. Presence
// polling keeps the rows in step with the disk; the row commands take the game
// number from the Tag of the clicked control.
namespace kx::ui {

class TForm2;

class TForm1 : public TForm {
    Q_OBJECT
public:
    // The window works on the program folder of layout: AppPath and every
    // path below it.
    explicit TForm1(Layout layout, QWidget* parent = nullptr);

    // The window that the settings button opens.
    void setSettingsWindow(TForm2* settings) { m_settings = settings; }

    const Layout& layout() const { return m_layout; }

    // Event handlers. They may throw; the window runs each of them through the
    // central error handler (runHandler, ErrorHandler.h).
    void FormShow(QObject* Sender);
    void FindGamesTimerTimer(QObject* Sender); // one poll of the six games
    void FormClose(QObject* Sender);
    void PlayBut1Click(QObject* Sender);
    void OptButClick(QObject* Sender);
    void LinkChekClick(QObject* Sender);
    void FindPC1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void FindPC1MouseLeave(QObject* Sender);
    void DownLink1MouseMove(QObject* Sender, Qt::KeyboardModifiers Shift, int X, int Y);
    void DownLink1MouseLeave(QObject* Sender);
    void FindPC1Click(QObject* Sender);
    void DownLink1Click(QObject* Sender);

    TBitBtn* OptBut;
    TCheckBox* LinkChek;
    TFileListBox* FileList;
    TTimer* FindGamesTimer;
    TOpenDialog* OpenDialog;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The control of row n named prefix + n, found by name.
    template <class Control> Control* rowControl(const char* prefix, int n) const;
    // Runs handler with the given sender and arguments through runHandler.
    template <class Sender, class... Args>
    void handle(void (TForm1::*handler)(QObject*, Args...), Sender* sender, Args... args);
    // Runs the handlers of a row link for its click, mouse-move and mouse-leave events.
    using LinkHandler = void (TForm1::*)(QObject*);
    using LinkMoveHandler = void (TForm1::*)(QObject*, Qt::KeyboardModifiers, int, int);
    void connectLink(TLabel* link, LinkHandler click, LinkMoveHandler move, LinkHandler leave);

    Layout m_layout;
    TForm2* m_settings = nullptr;
    StartGuard m_starts; // one start per intent, for each play button
};

} // namespace kx::ui
