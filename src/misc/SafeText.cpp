/*
 * Escapes control characters in text bound for messages. escapeControls writes each one as "\xHH"
 * but keeps line breaks, and escapeControlsKeepingTabs also escapes line breaks inside each
 * TAB-separated field. TSafeDialogs passes every caption and text through escapeControls before
 * its target sees them.
 */
#include "misc/SafeText.h"

#include <QStringList>

namespace qn {

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // A line break, "\n" or "\r\n", stays; a lone carriage return would
        // let the rest of a line overwrite its beginning on a terminal.
        const bool lineBreak = u == u'\n' || (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n');
        const bool control = !lineBreak && (u < 0x20 || (u >= 0x7F && u <= 0x9F));
        if (control)
            out += QStringLiteral("\\x") + QString::number(uint(u), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += QChar(u);
    }
    return out;
}

QString escapeControlsKeepingTabs(const QString &text)
{
    QStringList fields = text.split(QLatin1Char('\t'));
    for (QString &field : fields) {
        field = escapeControls(field);
        // Line breaks that escapeControls kept are escaped here, so a whole answer stays on one
        // line.
        field.replace(QLatin1String("\r"), QLatin1String("\\x0D")).replace(QLatin1String("\n"), QLatin1String("\\x0A"));
    }
    return fields.join(QLatin1Char('\t'));
}

void TSafeDialogs::alert(const QString &caption, const QString &text)
{
    if (fTarget)
        fTarget->alert(escapeControls(caption), escapeControls(text));
}

void TSafeDialogs::info(const QString &caption, const QString &text)
{
    if (fTarget)
        fTarget->info(escapeControls(caption), escapeControls(text));
}

bool TSafeDialogs::question(const QString &caption, const QString &text, bool defaultYes)
{
    // Without a target, nothing is shown and the question answers its default.
    return fTarget ? fTarget->question(escapeControls(caption), escapeControls(text), defaultYes) : defaultYes;
}

} // namespace qn
