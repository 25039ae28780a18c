#pragma once

#include "catalogue/Paths.h"

#include <functional>
#include <string>
#include <string_view>

// The find command: the player points at the game's program somewhere on the
// computer, and the files of its folder are copied into the game folder.
namespace kx {

// What the find command asks of the window.
class FindCommandWindow {
public:
    virtual ~FindCommandWindow() = default;

    // Opens the open-file dialog with filter as its only file type and waits.
    // True when the player confirmed a name, which chosenFile then gives.
    virtual bool chooseFile(std::string_view filter) = 0;
    // The full path of the dialog's last confirmed choice, as the dialog gave
    // it; kept from one opening to the next ("" before the first).
    virtual std::string chosenFile() const = 0;
    // Shows text in the message box and waits until it is closed.
    virtual void showMessage(const std::string& text) = 0;
    // Runs work to its end off the GUI thread while the windows wait and keep
    // painting; rethrows the exception of the work.
    virtual void runOffGuiThread(const std::function<void()>& work) = 0;
    // The copy's percentage before each file; called on the work's thread.
    virtual void reportProgress(int percent) = 0;
};

// The find command for game n: creates the game folder when it is missing,
// lets the player choose the game's program, and when the chosen file exists
// and carries exactly the name GameExe[n], copies the files of its folder
// (listed once, before the first file) off the GUI thread. When the dialog's
// name is not GameExe[n] afterwards (cancelled included), says which file to
// choose. Throws InOutError; files copied before a failure stay.
void findOnPc(const Layout& layout, int n, FindCommandWindow& window);

} // namespace kx
