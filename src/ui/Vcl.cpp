#include "ui/Vcl.h"

#include "platform/Errors.h"
#include "ui/ErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVariant>

#include <exception>
#include <utility>

namespace kx::ui {

QString applicationTitle() {
    return QStringLiteral("KX Launcher");
}

namespace {
bool terminated = false;
} // namespace

bool applicationTerminated() {
    return terminated;
}

void terminateApplication() {
    terminated = true;
    // Posted, so that it also reaches a loop that has not started yet.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

int tagOf(const QObject* control) {
    return control ? control->property("Tag").toInt() : 0;
}

namespace {

bool isLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Length in UTF-16 units of the character at text[i].
qsizetype characterLength(const QString& text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

} // namespace

bool hasMnemonic(const QString& caption) {
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != u'&')
            continue;
        if (i + 1 < caption.size() && caption[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (i + 1 < caption.size() && !isLineBreak(caption[i + 1]))
            return true;
    }
    return false;
}

QString mnemonicRichText(const QString& caption) {
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + mnemonicHtml(caption) +
           QStringLiteral("</span>");
}

QString mnemonicHtml(const QString& caption) {
    QString html;
    for (qsizetype i = 0; i < caption.size();) {
        const QChar c = caption[i];
        if (c == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&') {
                html += QStringLiteral("&amp;");
                i += 2;
            } else if (i + 1 < caption.size() && !isLineBreak(caption[i + 1])) {
                const qsizetype length = characterLength(caption, i + 1);
                html += QStringLiteral("<u>") + caption.mid(i + 1, length).toHtmlEscaped() +
                        QStringLiteral("</u>");
                i += 1 + length;
            } else {
                ++i; // a marker with nothing to underline
            }
        } else if (c == u'\r') {
            html += QStringLiteral("<br>");
            i += i + 1 < caption.size() && caption[i + 1] == u'\n' ? 2 : 1;
        } else if (c == u'\n') {
            html += QStringLiteral("<br>");
            ++i;
        } else {
            const qsizetype length = characterLength(caption, i);
            html += caption.mid(i, length).toHtmlEscaped();
            i += length;
        }
    }
    return html;
}

QString mnemonicPlainText(const QString& caption) {
    QString text;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size() && caption[i + 1] == u'&')
            ++i;
        else if (caption[i] == u'&')
            continue;
        text += caption[i];
    }
    return text;
}

bool isShown(const QWidget* control) {
    return !control->isHidden();
}

void setShown(QWidget* control, bool shown) {
    if (isShown(control) != shown)
        control->setVisible(shown);
}

void setEnabledState(QWidget* control, bool enabled) {
    if (control->isEnabled() != enabled)
        control->setEnabled(enabled);
}

QFont msSansSerif(int pixelSize, bool bold) {
    QFont font;
    // Liberation Sans first: its widths are those of the layout's font.
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void runHandler(const std::function<void()>& handler) noexcept {
    try {
        handler();
    } catch (const Error& error) {
        ErrorBox::show(error.what(), error.nextLine());
    } catch (const std::exception& error) {
        ErrorBox::show(error.what());
    } catch (...) {
        ErrorBox::show("Unknown error");
    }
}

// --- TForm ------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QWidget(parent) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Displays at 96 pixels per inch keep the layout as it is.
    m_scale = dpi > 0 && qAbs(dpi - 96.0) > 0.5 ? dpi / 96.0 : 1.0;
    setFont(msSansSerif(scaled(11))); // the window font
}

QObject* TForm::FindComponent(const QString& name) const {
    for (const auto& component : m_components)
        if (component && component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component.data();
    return nullptr;
}

void TForm::setCaption(const QString& caption) {
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

int TForm::ShowModal() {
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec();
    m_modalLoop = nullptr;
    if (!isHidden())
        hide(); // the loop ended because the program is ending
    return mrCancel;
}

void TForm::hideEvent(QHideEvent* event) {
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
    QWidget::hideEvent(event);
}

int TForm::scaled(int pixels) const {
    return qRound(pixels * m_scale);
}

void TForm::place(QWidget* control, int left, int top, int width, int height) const {
    control->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
}

void TForm::placeAt(QWidget* control, int left, int top) const {
    control->move(scaled(left), scaled(top));
}

void TForm::setClientSize(int width, int height) {
    setFixedSize(scaled(width), scaled(height));
}

void TForm::setColor(const QColor& background) {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, background);
    setPalette(colors);
    setAutoFillBackground(true);
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
    setAutoFillBackground(false); // transparent: the window shows through
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString& caption) {
    m_caption = caption;
    if (hasMnemonic(caption)) {
        setTextFormat(Qt::RichText);
        setText(mnemonicRichText(caption));
    } else {
        setTextFormat(Qt::PlainText);
        setText(mnemonicPlainText(caption));
    }
}

QColor TLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& color) {
    if (fontColor() == color)
        return;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, color);
    setPalette(colors);
}

void TLabel::setFontStyle(bool bold, bool underline) {
    if (font().bold() == bold && font().underline() == underline)
        return;
    QFont styled = font();
    styled.setBold(bold);
    styled.setUnderline(underline);
    setFont(styled);
}

void TLabel::fitToText() {
    resize(sizeHint());
}

void TLabel::enterEvent(QEnterEvent* event) {
    m_pointerInside = true;
    QLabel::enterEvent(event);
}

void TLabel::leaveEvent(QEvent* event) {
    pointerGone();
    QLabel::leaveEvent(event);
}

void TLabel::hideEvent(QHideEvent* event) {
    // A hidden label never lies under the pointer.
    pointerGone();
    QLabel::hideEvent(event);
}

void TLabel::pointerGone() {
    if (!m_pointerInside)
        return;
    m_pointerInside = false;
    m_pressed = false;
    QMetaObject::invokeMethod(this, &TLabel::MouseLeave, Qt::QueuedConnection);
}

void TLabel::mouseMoveEvent(QMouseEvent* event) {
    m_pointerInside = true;
    const QPoint at = event->position().toPoint();
    emit MouseMove(event->modifiers(), at.x(), at.y());
    event->accept();
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    event->accept();
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = event->button() == Qt::LeftButton && m_pressed &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    event->accept();
    if (click)
        emit Click();
}

// --- TBitBtn ----------------------------------------------------------------

TBitBtn::TBitBtn(QWidget* parent) : QPushButton(parent) {
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

// --- TTimer -----------------------------------------------------------------

namespace {
[[noreturn]] void noTimer() {
    throw Error("Not enough timers available");
}
} // namespace

TTimer::TTimer(QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer); // periods measured from tick to tick
    setSingleShot(false);
}

void TTimer::setEnabled(bool enabled) {
    if (enabled == isActive())
        return;
    if (!enabled) {
        stop();
        return;
    }
    start();
    if (!isActive())
        noTimer();
}

void TTimer::setInterval(int milliseconds) {
    if (milliseconds == interval())
        return;
    const bool wasActive = isActive();
    QTimer::setInterval(milliseconds); // restarts the period of a running timer
    if (wasActive && !isActive())
        noTimer();
}

// --- TFileListBox -----------------------------------------------------------

// The box is never shown: it holds its names and paints nothing.
TFileListBox::TFileListBox(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

// --- TOpenDialog ------------------------------------------------------------

namespace {
TOpenDialog::Answerer& answerer() {
    static TOpenDialog::Answerer instance;
    return instance;
}
} // namespace

TOpenDialog::TOpenDialog(QWidget* owner) : QObject(owner), m_owner(owner) {}

void TOpenDialog::setAnswerer(Answerer replacement) {
    answerer() = std::move(replacement);
}

bool TOpenDialog::Execute() {
    if (answerer()) {
        std::optional<QString> chosen = answerer()(*this);
        if (!chosen)
            return false;
        m_fileName = *chosen;
        return true;
    }
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name is returned as it is
    dialog.setNameFilter(m_filter);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    m_fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

} // namespace kx::ui
