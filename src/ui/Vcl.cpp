/*
 * Builds the launcher's small widget set on top of Qt. A form scales layout pixels by the screen's
 * resolution, records its components so that they can be found by name, and runs modally in a
 * nested event loop that its own hide event ends. Labels turn raw Qt mouse events into Click,
 * MouseMove and MouseLeave, tracking two flags for where the pointer is and whether a press is
 * pending. The timer and the open-file dialog each consult one process-wide replaceable function,
 * empty by default, before relying on the system.
 */
#include "ui/Vcl.h"

#include "common/Errors.h"
#include "ui/MnemonicText.h"
#include "ui/ScreenFit.h"

#include <QDir>
#include <QEnterEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVariant>
#include <QWindow>

#include <utility>

namespace kx::ui {

// Reads Tag through Qt's property system, so one function serves labels and buttons alike. An
// object without that property yields an invalid QVariant, which converts to 0 just as a null
// pointer gives 0.
int tagOf(const QObject* control) {
    return control ? control->property("Tag").toInt() : 0;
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

// --- TForm ------------------------------------------------------------------

TForm::TForm(QWidget* parent) : QWidget(parent) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Displays at 96 pixels per inch keep the layout as it is.
    m_scale = dpi > 0 && qAbs(dpi - 96.0) > 0.5 ? dpi / 96.0 : 1.0;
    // Needs m_scale, so it comes after it. At 120 dots per inch the scale is 1.25, and 11 becomes
    // 13.75, rounded to 14 pixels.
    setFont(msSansSerif(scaled(11))); // the window font
}

QObject* TForm::FindComponent(const QString& name) const {
    // The entries are guarded pointers: a component destroyed before the form reads as null and is
    // skipped.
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
    // The owner is the native window's own property: the form's native
    // window is made now (it keeps the place the form was given), so that
    // the system knows the owner from the moment the form is shown.
    if (const QWidget* owner = boxOwner(); owner && owner != this && owner->windowHandle()) {
        // Until the native window exists windowHandle() is null, and there would be nothing to
        // attach the owner to.
        createWinId();
        windowHandle()->setTransientParent(owner->windowHandle());
    }
    // Modality must be set before show(): Qt does not apply a change to a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    // Blocks here while events are still dispatched, so timers keep ticking. The loop lives on
    // this stack frame, hence the pointer is cleared as soon as exec() returns.
    QEventLoop loop;
    m_modalLoop = &loop;
    loop.exec();
    m_modalLoop = nullptr;
    if (!isHidden())
        hide(); // the loop ended because the program is ending
    return mrCancel;
}

void TForm::hideEvent(QHideEvent* event) {
    // Closing the form hides it, which releases ShowModal. A spontaneous hide comes from the
    // window system, as on minimising, and must not end the modal wait.
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
    QWidget::hideEvent(event);
}

int TForm::scaled(int pixels) const {
    // Each value is rounded on its own: at scale 1.25, 19 gives 23.75 and so 24.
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
    // Without tracking, Qt reports moves only while a button is held, and hovering would raise no
    // MouseMove.
    setMouseTracking(true);
    setAutoFillBackground(false); // transparent: the window shows through
    setFocusPolicy(Qt::NoFocus);
}

void TLabel::setCaption(const QString& caption) {
    // Keeps the caption as given, because the text handed to QLabel below is a converted form of
    // it.
    m_caption = caption;
    if (hasMnemonic(caption)) {
        setTextFormat(Qt::RichText);
        setText(mnemonicRichText(caption));
    } else {
        // Set explicitly so that a caption that happens to look like markup is shown literally.
        setTextFormat(Qt::PlainText);
        setText(mnemonicPlainText(caption));
    }
}

QColor TLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& color) {
    // Mouse-move handlers call this on every movement; the early return spares a palette change
    // and repaint each time.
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
    // Applies once: a later change of caption or font does not resize the label.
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
    // Cleared before the signal is queued, so a hide followed by a leave event reports a single
    // MouseLeave. Dropping the press as well keeps a label hidden in mid-press from turning a
    // later release into a click.
    m_pointerInside = false;
    m_pressed = false;
    QMetaObject::invokeMethod(this, &TLabel::MouseLeave, Qt::QueuedConnection);
}

void TLabel::mouseMoveEvent(QMouseEvent* event) {
    // Set here too, so that leaving is still reported when no enter event preceded the move.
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
    // A click needs the left button both pressed on this label and released inside its bounds;
    // dragging off before release cancels it.
    const bool click = event->button() == Qt::LeftButton && m_pressed &&
                       rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_pressed = false;
    event->accept();
    // Emitted last, with the press already cleared: a handler may open a dialog whose nested loop
    // delivers further mouse events to this label.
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
// One function shared by all timers, created on first use.
TTimer::Supply& supply() {
    static TTimer::Supply instance;
    return instance;
}
} // namespace

TTimer::TTimer(QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer); // periods measured from tick to tick
    setSingleShot(false);
}

void TTimer::setSupply(Supply replacement) {
    supply() = std::move(replacement);
}

void TTimer::setEnabled(bool enabled) {
    if (enabled == isActive())
        return;
    if (!enabled) {
        stop();
        return;
    }
    start();
    checkStarted();
}

void TTimer::setInterval(int milliseconds) {
    if (milliseconds == interval())
        return;
    // A stopped timer merely stores the interval; whether it can run is checked when it is
    // enabled.
    const bool wasActive = isActive();
    QTimer::setInterval(milliseconds); // restarts the period of a running timer
    if (wasActive)
        checkStarted();
}

void TTimer::checkStarted() {
    // The supply is asked only if Qt itself got the timer running; an empty one counts as consent.
    if (isActive() && (!supply() || supply()(*this)))
        return;
    // Stopped before throwing, so that Enabled() reads false for whoever catches the error.
    stop();
    throw Error("Not enough timers available");
}

// --- TFileListBox -----------------------------------------------------------

// The box is never shown: it holds its names and paints nothing.
TFileListBox::TFileListBox(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
}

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
        // The answer replaces the whole dialog, and its path is stored as returned, without
        // separator conversion.
        std::optional<QString> chosen = answerer()(*this);
        if (!chosen)
            return false;
        m_fileName = *chosen;
        return true;
    }
    QFileDialog dialog(m_owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A true result therefore does not mean that the file exists.
    dialog.setFileMode(QFileDialog::AnyFile); // a typed name is returned as it is
    dialog.setNameFilter(m_filter);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    // The emptiness test also protects constFirst() below, which requires a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    // Qt returns paths with forward slashes; on Windows C:/Games/a.exe becomes C:\Games\a.exe.
    m_fileName = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    return true;
}

} // namespace kx::ui
