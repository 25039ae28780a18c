#include "ui/Unit2.h"

#include "ui/ScreenFit.h"

#include <QButtonGroup>

namespace kx::ui {

TForm2::TForm2(QWidget* parent) : TForm(parent) {
    // A tool window with a small caption and only the close box. Closing it
    // only hides it, so it shows again where it was; Esc does not close it.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setCaption(QStringLiteral("Настройки"));
    setClientSize(258, 297);
    placeAtScreenPixels(*this, {304, 189}); // the outer corner, in the screen's pixels
    setColor(QColor(253, 255, 234));

    Label1 = add(new TLabel(this), QStringLiteral("Label1"));
    Label1->setFont(scaledFont(13, true));
    Label1->setCaption(QStringLiteral("Звук"));
    placeAt(Label1, 16, 24);
    Label1->fitToText();

    RadioButton1 = add(new TRadioButton(QStringLiteral("Sound Blaster"), this),
                       QStringLiteral("RadioButton1"));
    place(RadioButton1, 16, 48, 113, 17);
    RadioButton1->setChecked(true);
    // The only choice of its group: an exclusive group keeps it checked (a
    // lone radio button alone would let a click clear it).
    auto* sound = new QButtonGroup(this);
    sound->setExclusive(true);
    sound->addButton(RadioButton1);
}

} // namespace kx::ui
