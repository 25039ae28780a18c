#include "ui/MessageBox.h"

#include "ui/Application.h"
#include "ui/MnemonicText.h"
#include "ui/ScreenFit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kx::ui {

namespace {

MessageBox::Recorder& recorder() {
    static MessageBox::Recorder instance;
    return instance;
}

// The lines of the text as the box shows them: each line of the text
// (shownLines) wrapped at blanks to at most limit pixels. A
// word wider than that stands on a line of its own and widens the block, up
// to widest pixels; a word wider still is broken into pieces that fit.
QStringList wrappedLines(const QString& text, const QFontMetricsF& metrics, qreal limit,
                         qreal widest) {
    const auto width = [&metrics](const QString& line) {
        return metrics.horizontalAdvance(mnemonicPlainText(line));
    };
    QStringList lines;
    for (const QString& textLine : shownLines(text)) {
        const QStringList words = textLine.split(u' ');
        QString line = words.front();
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString longer = line + u' ' + words[i];
            if (width(longer) <= limit || line.trimmed().isEmpty()) {
                line = longer;
            } else {
                lines << piecesThatFit(line, widest, width); // the blank at the break goes
                line = words[i];
            }
        }
        lines << piecesThatFit(line, widest, width);
    }
    return lines;
}

constexpr int horizontalMargin = 12;
constexpr int verticalMargin = 13;
constexpr int textToButton = 16;
constexpr int buttonWidth = 75;
constexpr int buttonHeight = 25;

} // namespace

void MessageBox::setRecorder(Recorder replacement) {
    recorder() = std::move(replacement);
}

void MessageBox::show(const QString& text) {
    if (recorder()) {
        recorder()(text);
        return;
    }
    MessageDialog dialog(text);
    dialog.exec();
}

MessageDialog::MessageDialog(const QString& text, QWidget* parent) : QDialog(parent) {
    setWindowTitle(applicationTitle());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFont(QApplication::font("QMessageBox"));

    // The lines are laid out here, for the screen of the launcher's window; the
    // label only draws them.
    QScreen* screen = boxScreen();
    setScreen(screen);
    const QMargins frame = expectedFrame(*this);
    const QFontMetricsF metrics(font());
    // The label draws a line a pixel wider than the font measures it.
    const int room = widestClient(screen, frame) - 2 * horizontalMargin - 1;
    const QStringList lines =
        wrappedLines(text, metrics, std::min(screen->geometry().width() / 2, room), room);
    qreal widest = 0;
    QStringList html;
    for (const QString& line : lines) {
        widest = qMax(widest, metrics.horizontalAdvance(mnemonicPlainText(line)));
        html << mnemonicHtml(line);
    }
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Message"));
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    m_text->setText(QStringLiteral("<span style=\"white-space:pre\">") +
                    html.join(QStringLiteral("<br>")) + QStringLiteral("</span>"));
    const QSize drawn = m_text->sizeHint();
    m_text->setFixedSize(qMax(drawn.width(), static_cast<int>(std::ceil(widest))), drawn.height());

    // Enter, Esc and the close box close the box as the button does.
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_ok->setFixedSize(buttonWidth, buttonHeight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    column->setSpacing(textToButton);
    column->addWidget(m_text);
    column->addWidget(m_ok, 0, Qt::AlignHCenter);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->activate(); // the final size, for centring
    placeOnScreen(*this, screen, frame);
}

} // namespace kx::ui
