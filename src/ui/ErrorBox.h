#pragma once

#include <QString>

#include <functional>
#include <string_view>

// The error box: the message of an error that ended a command, with the stop
// icon, one "OK" button and the application title, modal for the whole program.
// It stands on the screen of the launcher's window, frame included inside the work
// area, and shows its whole text: a word too wide for it is broken.
namespace kx::ui {

class ErrorBox {
public:
    // The text the box shows for an error message (UTF-8): a period is added
    // unless the message is empty or its last character is a control
    // character, the blank or one of ! " # $ % & ' ( ) * + , - . (code 0x2E or less).
    // With a file, the message is the first line, as it would stand alone,
    // and the file the second, the period rule applied to it as the text's end.
    static QString text(std::string_view message, std::string_view file = {});

    // Shows the box for message (and file, see text) and waits until it is closed.
    static void show(std::string_view message, std::string_view file = {});

    // For tests: receives the box's text instead of a box being shown. An
    // empty function restores the box.
    using Recorder = std::function<void(const QString& text)>;
    static void setRecorder(Recorder recorder);
};

} // namespace kx::ui
