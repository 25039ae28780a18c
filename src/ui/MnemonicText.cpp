#include "ui/MnemonicText.h"

namespace kx::ui {

namespace {

// Length in UTF-16 units of the character at text[i].
qsizetype characterLength(QStringView text, qsizetype i) {
    return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
}

QString escaped(QStringView text) {
    return text.toString().toHtmlEscaped();
}

// One line of a caption, which holds no line end, as HTML.
QString lineHtml(QStringView line) {
    QString html;
    for (qsizetype i = 0; i < line.size();) {
        if (line[i] != u'&') {
            const qsizetype length = characterLength(line, i);
            html += escaped(line.mid(i, length));
            i += length;
        } else if (i + 1 == line.size()) {
            ++i; // a marker with nothing to underline
        } else if (line[i + 1] == u'&') {
            html += QStringLiteral("&amp;");
            i += 2;
        } else {
            const qsizetype length = characterLength(line, i + 1);
            html +=
                QStringLiteral("<u>") + escaped(line.mid(i + 1, length)) + QStringLiteral("</u>");
            i += 1 + length;
        }
    }
    return html;
}

// True when a line of a caption has a single "&" that underlines a character.
bool lineHasMnemonic(QStringView line) {
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != u'&')
            continue;
        if (line[i + 1] != u'&')
            return true;
        ++i; // "&&" shows as "&"
    }
    return false;
}

} // namespace

QStringList shownLines(const QString& text) {
    QStringList lines;
    forEachShownLine(text,
                     [&lines](QStringView line, QStringView /*end*/) { lines << line.toString(); });
    return lines;
}

bool hasMnemonic(const QString& caption) {
    bool found = false;
    forEachShownLine(caption, [&found](QStringView line, QStringView /*end*/) {
        found = found || lineHasMnemonic(line);
    });
    return found;
}

QString mnemonicRichText(const QString& caption) {
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + mnemonicHtml(caption) +
           QStringLiteral("</span>");
}

QString mnemonicHtml(const QString& caption) {
    QStringList lines;
    forEachShownLine(caption,
                     [&lines](QStringView line, QStringView /*end*/) { lines << lineHtml(line); });
    return lines.join(QStringLiteral("<br>"));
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

} // namespace kx::ui
