#pragma once

#include "common/Lines.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <string_view>

// Caption text as the windows show it: its lines, by the program's one rule
// (common/Lines.h), and its mnemonic markers, as the class library's captions
// and message boxes have them.
namespace kx::ui {

// Calls each(line, end) with every line of text as a window shows it and the
// line end that follows it (empty after the last line): a CR LF, a lone CR
// or a lone LF starts a new line, so n line ends make n + 1 lines.
template <class Each> void forEachShownLine(const QString& text, Each&& each) {
    const auto ofView = [](std::u16string_view part) {
        return QStringView(part.data(), static_cast<qsizetype>(part.size()));
    };
    const QStringView view(text);
    kx::forEachShownLine(std::u16string_view(view.utf16(), static_cast<std::size_t>(view.size())),
                         [&](std::u16string_view line, std::u16string_view end) {
                             each(ofView(line), ofView(end));
                         });
}

// The lines of text as a window shows them (forEachShownLine), without their ends.
QStringList shownLines(const QString& text);

// Caption text with mnemonics as rich text: a single "&" is dropped and the
// character after it underlined, "&&" shows as "&", a line break (CR LF, or a
// lone CR or LF) starts a new line, blanks are kept and the rest is escaped.
QString mnemonicRichText(const QString& caption);
// The same without the enclosing element that keeps the blanks.
QString mnemonicHtml(const QString& caption);
// The caption as it reads on screen: markers dropped, "&&" as "&".
QString mnemonicPlainText(const QString& caption);
// True when the caption has a single "&" that underlines a character.
bool hasMnemonic(const QString& caption);

} // namespace kx::ui
