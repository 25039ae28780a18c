#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

// The launcher's message box: the application title as caption, no icon, no
// sound, the text above one "OK" button that is both default and cancel.
namespace kx::ui {

class MessageBox {
public:
    // Shows text modally and waits until the box is closed, however it is
    // closed. In the text a CR LF starts a new line, a single "&" underlines
    // the character after it and "&&" shows as "&". The text wraps at blanks
    // to half the screen's width; a wider word widens the box up to the work
    // area, and a word wider still is broken. The box stands centred on the
    // screen of the launcher's window, frame included inside its work area.
    static void show(const QString& text);
    static void show(const std::string& text) { show(QString::fromStdString(text)); }

    // For tests: receives the text instead of a box being shown. An empty
    // function restores the box.
    using Recorder = std::function<void(const QString& text)>;
    static void setRecorder(Recorder recorder);
};

// The window behind MessageBox::show, placed when it is made.
class MessageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MessageDialog(const QString& text, QWidget* parent = nullptr);

    QLabel* textLabel() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLabel* m_text;
    QPushButton* m_ok;
};

} // namespace kx::ui
