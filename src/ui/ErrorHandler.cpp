/*
 * Turns an exception from a handler into error box text, picking the clause by its type.
 */
#include "ui/ErrorHandler.h"

#include "common/Errors.h"
#include "ui/ErrorBox.h"

#include <exception>

namespace kx::ui {

void runHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const Error& error) {
        // Must stay the first clause: the later ones would lose nextLine().
        ErrorBox::show(error.what(), error.nextLine());
    } catch (const std::exception& error) {
        ErrorBox::show(error.what());
    } catch (...) {
        ErrorBox::show("Unknown error");
    }
}

} // namespace kx::ui
