#pragma once

#include "ui/Vcl.h"

// The settings window: one sound choice, "Sound Blaster", always selected. It
// has no handlers and nothing reads it; it is only shown and closed.
namespace kx::ui {

class TForm2 : public TForm {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);

    TLabel* Label1;
    TRadioButton* RadioButton1;
};

} // namespace kx::ui
