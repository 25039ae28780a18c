#include "ui/ErrorBox.h"

#include "ui/Application.h"
#include "ui/MnemonicText.h"
#include "ui/ScreenFit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>
#include <utility>

namespace kx::ui {

namespace {

ErrorBox::Recorder& recorder() {
    static ErrorBox::Recorder instance;
    return instance;
}

// The system's standard box, on the screen of the launcher's window (boxScreen) and, frame
// included, inside its work area. The standard box sizes itself for the work
// area, but not for its frame (on a small screen its client area takes all of
// the work area), and a word wider than its text may be is drawn wrapped
// anywhere but measured as one line, which cuts off the rest of the text.
// Where either would happen, each word wider than the text may be is broken
// into pieces that fit, on lines of their own.
class ErrorDialog : public QMessageBox {
public:
    explicit ErrorDialog(const QString& text)
        : QMessageBox(QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok),
          m_screen(boxScreen()) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        setScreen(m_screen);
        m_frame = expectedFrame(*this);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // the standard box takes its size here
        const int overflow = std::max(0, width() - widestClient(m_screen, m_frame));
        // The standard box's text, by the name Qt gives it.
        if (const auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            if (overflow > 0 || label->minimumSizeHint().width() > label->width())
                setText(withWordsBroken(text(), label->font(), label->width() - overflow));
        placeOnScreen(*this, m_screen, m_frame);
    }

private:
    // text with each word of its lines (forEachShownLine) wider than limit
    // broken into pieces, each on a line of its own; the line ends stay as
    // they are. setText() sizes the box again.
    static QString withWordsBroken(const QString& text, const QFont& font, int limit) {
        const QFontMetricsF metrics(font);
        const auto width = [&metrics](const QString& word) {
            return metrics.horizontalAdvance(word);
        };
        QString broken;
        forEachShownLine(text, [&](QStringView line, QStringView end) {
            QStringList words;
            for (const QStringView word : line.split(u' '))
                words << piecesThatFit(word.toString(), limit, width).join(u'\n');
            broken += words.join(u' ');
            broken += end;
        });
        return broken;
    }

    QScreen* m_screen;
    QMargins m_frame;
};

} // namespace

void ErrorBox::setRecorder(Recorder replacement) {
    recorder() = std::move(replacement);
}

QString ErrorBox::text(std::string_view message, std::string_view file) {
    if (!file.empty())
        return text(message) + u'\n' + text(file);
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // A last byte of 0x80 or more belongs to a character beyond ASCII, whose
    // code is above 0x2E.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= 0x2E)
        return text;
    return text + u'.';
}

void ErrorBox::show(std::string_view message, std::string_view file) {
    const QString shown = text(message, file);
    if (recorder()) {
        recorder()(shown);
        return;
    }
    ErrorDialog box(shown);
    box.exec();
}

} // namespace kx::ui
