#include "ui/ErrorBox.h"

#include "ui/Vcl.h"

#include <QMessageBox>

#include <utility>

namespace kx::ui {

namespace {
ErrorBox::Recorder& recorder() {
    static ErrorBox::Recorder instance;
    return instance;
}
} // namespace

void ErrorBox::setRecorder(Recorder replacement) {
    recorder() = std::move(replacement);
}

QString ErrorBox::text(std::string_view message) {
    QString text = QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
    // A last byte of 0x80 or more belongs to a character beyond ASCII, whose
    // code is above 0x2E.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= 0x2E)
        return text;
    return text + u'.';
}

void ErrorBox::show(std::string_view message) {
    const QString shown = text(message);
    if (recorder()) {
        recorder()(shown);
        return;
    }
    QMessageBox box(QMessageBox::Critical, applicationTitle(), shown, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace kx::ui
