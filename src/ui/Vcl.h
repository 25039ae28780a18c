#pragma once

#include <QCheckBox>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QEventLoop;

// The small set of class-library widgets the launcher's windows are written
// against: forms that know their components in creation order and find them by
// name, controls carrying a Tag, labels with click, mouse-move and mouse-leave
// events and captions with mnemonics (MnemonicText.h), a timer with an Enabled
// switch, a file list box and an open-file dialog. The rest of the class
// library is in files of their own: the application (Application.h), the
// central error handler (ErrorHandler.h), the boxes (MessageBox.h, ErrorBox.h).
namespace kx::ui {

// The number carried in the Tag of a control (0 for a control without one).
int tagOf(const QObject* control);

// The Visible and Enabled properties of a control, written only when the new
// value differs. Visible is the control's own flag, whether or not its window
// is on the screen yet.
bool isShown(const QWidget* control);
void setShown(QWidget* control, bool shown);
void setEnabledState(QWidget* control, bool enabled);

// "MS Sans Serif" at a pixel height, or where that font is missing
// "Liberation Sans" (same text widths), then other sans-serif faces.
QFont msSansSerif(int pixelSize, bool bold = false);

// A window of the program.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);

    // The form's components in creation order.
    const std::vector<QPointer<QObject>>& components() const { return m_components; }
    // The first component whose name matches, letter case ignored; null if none.
    QObject* FindComponent(const QString& name) const;

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption);
    // A text the form keeps and never shows.
    QString Hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }

    // Shows the form modally: every other window of the program takes no
    // input until it is closed or hidden. The form belongs to the window it
    // is opened from (boxOwner(), ScreenFit.h): a transient of it on X, an
    // owned window on Windows, which takes the keyboard from it and is
    // minimised and restored with it. Returns the cancel result.
    int ShowModal();
    static constexpr int mrCancel = 2;

    // Layout coordinates are pixels at 96 pixels per inch; on a display with
    // larger system text they grow in the same ratio.
    int scaled(int pixels) const;
    void place(QWidget* control, int left, int top, int width, int height) const;
    void placeAt(QWidget* control, int left, int top) const;
    QFont scaledFont(int pixelSize, bool bold = false) const {
        return msSansSerif(scaled(pixelSize), bold);
    }

protected:
    // Adds a component; the order of the calls is the creation order.
    template <class T> T* add(T* component, const QString& name) {
        component->setObjectName(name);
        m_components.emplace_back(component);
        return component;
    }
    void setClientSize(int width, int height);
    void setColor(const QColor& background);

    void hideEvent(QHideEvent* event) override;

private:
    std::vector<QPointer<QObject>> m_components;
    QString m_hint;
    QEventLoop* m_modalLoop = nullptr;
    double m_scale;
};

// A label. Its caption shows "&&" as "&"; mouse events arrive as the
// class library's label events.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TLabel(QWidget* parent);

    int Tag = 0;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // The label's font colour and style; setting what the font already has
    // changes nothing.
    QColor fontColor() const;
    void setFontColor(const QColor& color);
    void setFontStyle(bool bold, bool underline);

    // Sized to its text, as a label that sizes itself does.
    void fitToText();

signals:
    void Click();
    void MouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void MouseLeave();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer left (or the label was hidden under it): the leave event
    // follows once the pending events are handled.
    void pointerGone();

    QString m_caption;
    bool m_pointerInside = false;
    bool m_pressed = false;
};

// A push button without a picture.
class TBitBtn : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Tag MEMBER Tag)
public:
    explicit TBitBtn(QWidget* parent);
    int Tag = 0;
};

class TCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
};

class TRadioButton : public QRadioButton {
    Q_OBJECT
public:
    using QRadioButton::QRadioButton;
};

// A periodic timer switched on and off through Enabled. Enabling starts a
// new period; setting the interval it already has changes nothing, another
// interval restarts the period of a running timer.
class TTimer : public QTimer {
    Q_OBJECT
public:
    explicit TTimer(QObject* parent);

    bool Enabled() const { return isActive(); }
    // Throws kx::Error "Not enough timers available" when the system cannot
    // supply the timer; it then stays disabled.
    void setEnabled(bool enabled);
    int Interval() const { return interval(); }
    // Throws as setEnabled does when the new interval restarts a running
    // timer and the system cannot supply it; it is then disabled.
    void setInterval(int milliseconds);

    // For tests: whether the system can supply the timer, asked each time it
    // starts to run (enabled, or restarted by a new interval). False makes
    // that start fail as it does when the system has no timer left. An empty
    // function leaves it to the system.
    using Supply = std::function<bool(const TTimer& timer)>;
    static void setSupply(Supply supply);

private:
    // The timer has just been started: throws when it does not run, as the
    // system or the test's supply says, and leaves it stopped.
    void checkStarted();
};

// A list box of names; the main window keeps one, hidden, in its layout.
class TFileListBox : public QWidget {
    Q_OBJECT
public:
    explicit TFileListBox(QWidget* parent);

    const std::vector<std::string>& Items() const { return m_items; }
    void setItems(std::vector<std::string> items) { m_items = std::move(items); }

private:
    std::vector<std::string> m_items;
};

// The open-file dialog. Filter is one file name, which is also the only file
// type offered; FileName is the full path of the last
// confirmed choice and the name the dialog opens with.
class TOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TOpenDialog(QWidget* owner);

    QString Filter() const { return m_filter; }
    void setFilter(const QString& filter) { m_filter = filter; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }

    // Shows the dialog and waits. True when the user confirmed a name, which
    // is then FileName; false when cancelled, FileName unchanged.
    bool Execute();

    // For tests: answers the dialog instead of the user. The answerer sees the
    // dialog as it opens and returns the chosen path, or nothing to cancel.
    // An empty function restores the real dialog.
    using Answerer = std::function<std::optional<QString>(const TOpenDialog& dialog)>;
    static void setAnswerer(Answerer answerer);

private:
    QWidget* m_owner;
    QString m_filter;
    QString m_fileName;
};

} // namespace kx::ui
