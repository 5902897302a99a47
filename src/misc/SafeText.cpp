#include "misc/SafeText.h"

namespace qn {

QString escapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = (u < 0x20 && u != u'\n') || (u >= 0x7F && u <= 0x9F);
        if (control)
            out += QStringLiteral("\\x") + QString::number(uint(u), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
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
    return fTarget ? fTarget->question(escapeControls(caption), escapeControls(text), defaultYes) : defaultYes;
}

} // namespace qn
