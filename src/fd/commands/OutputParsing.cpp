/*
 * Turns the text of a command's answer into the values of its output parameters. parseByFields and
 * parseByPedalData take a prepared list of fields; with pedal data the first field holds two
 * values. parseByDelimiterAttributes walks the raw text using each parameter's own delimiter
 * description. parseCommaStructured handles a one-character lead followed by comma-separated
 * parts. Values are only stored here, never checked.
 */
#include "fd/commands/OutputParsing.h"

#include "fd/commands/ParamChecks.h"
#include "fd/commands/TIOParameters.h"
#include "misc/TFDMisc.h"

#include <limits>

namespace fdcmd {

namespace {

QString delimiterText(const TIOItem &item)
{
    return TFDMisc::prepare_SpecialSymbol(item.Delimiter().Value());
}

// count characters from the 1-based position index (a position below 1 counts
// as 1); empty for a count below 1 or a position past the end.
QString copyAt(const QString &s, qint64 index, qint64 count)
{
    if (count <= 0)
        return {};
    const qint64 start = index < 1 ? 0 : index - 1;
    if (start >= s.size())
        return {};
    // For example, copyAt("ABCDEF", 3, 2) is "CD", and copyAt("ABCDEF", 5, 10) is "EF" because the
    // count is cut at the end of the text.
    return s.mid(qsizetype(start), qsizetype(qMin<qint64>(count, s.size() - start)));
}

void setValue(TIOParameters &out, int index, const QString &value)
{
    // An index with no item is skipped, so callers can set parameters 0..2 without looking at
    // Count.
    if (TIOItem *item = out.GetItem(index))
        item->setValue(value);
}

// Cuts the text before `delimiter` off s (all of s when it does not occur).
QString takeUntil(QString &s, const QString &delimiter)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : s.indexOf(delimiter);
    QString value;
    if (at < 0) {
        value = s;
        s.clear();
    } else {
        value = s.left(at);
        // Only the value is removed; the delimiter stays at the front of s for the next parameter
        // to strip.
        s.remove(0, at);
    }
    return value;
}

// The text before `delimiter`, removed from s together with `length` more
// characters; all of s when it does not occur.
QString takeBeforeText(QString &s, const QString &delimiter, qint32 length)
{
    const qsizetype at = delimiter.isEmpty() ? -1 : s.indexOf(delimiter);
    if (at < 0) {
        QString value = s;
        s.clear();
        return value;
    }
    QString value = s.left(at);
    // For example, s "12;;34" with delimiter ";;" and length 2 returns "12" and leaves "34"; a
    // negative length removes only the value.
    s.remove(0, qMax<qsizetype>(0, at + qMax<qint32>(0, length)));
    return value;
}

} // namespace

bool anyPositionDelimiter(const TIOParameters &out)
{
    for (int i = 0; i < out.Count(); ++i)
        if (out.GetItem(i)->Delimiter().DelimiterType() == TDelimiterType::Position)
            return true;
    return false;
}

bool anyPedalData(const TIOParameters &out)
{
    for (int i = 0; i < out.Count(); ++i)
        if (out.GetItem(i)->Properties().PedalData() != TPedalOutputCase::noIndirectPedalData)
            return true;
    return false;
}

void parseByFields(TIOParameters &out, const QStringList &fields)
{
    // Extra fields or extra parameters are left as they are.
    for (int i = 0; i < out.Count() && i < fields.size(); ++i)
        out.GetItem(i)->setValue(fields.at(i));
}

void parseByPedalData(TIOParameters &out, const QStringList &fields)
{
    if (fields.isEmpty())
        return;
    // For example, fields "X123" and "a" give the parameters "X", "123" and "a".
    setValue(out, 0, fields.at(0).left(1));
    setValue(out, 1, fields.at(0).mid(1));
    for (int i = 2; i < out.Count() && i - 1 < fields.size(); ++i)
        out.GetItem(i)->setValue(fields.at(i - 1));
}

void parseByDelimiterAttributes(TIOParameters &out, const QString &text, QStringList &fields, bool haveMisc)
{
    fields.clear();
    // fields is filled only here and in the default case below; every delimited path leaves it
    // empty.
    if (!haveMisc) {
        fields.append(text);
        setValue(out, 0, text);
        return;
    }
    // The Character and SomeText cases use up s, while the Position cases only read it, so
    // positions always count from the start of the whole text.
    QString s = text;
    const int n = out.Count();
    for (int i = 0; i < n; ++i) {
        TIOItem &item = *out.GetItem(i);
        const TDelimiterAttribute &d = item.Delimiter();
        const bool before = d.RelativePosition() == TDelimiterPositionStyle::BeforeParameter;
        const QString delimiter = delimiterText(item);
        bool last = false;
        QString value;
        switch (d.DelimiterType()) {
        case TDelimiterType::Character:
            if (before) {
                // The leading delimiter is stripped only when it is there, so the first value may
                // arrive without one.
                if (!delimiter.isEmpty() && s.startsWith(delimiter))
                    s.remove(0, delimiter.size());
                if (i == n - 1) {
                    value = s;
                    s.clear();
                } else {
                    // Up to the next parameter's delimiter, which stays at the start of s.
                    value = takeUntil(s, delimiterText(*out.GetItem(i + 1)));
                }
            } else {
                value = TFDMisc::get_Value_Before(s, delimiter, true);
            }
            break;
        case TDelimiterType::SomeText: {
            const qsizetype at = delimiter.isEmpty() ? -1 : s.indexOf(delimiter);
            // When the delimiter is missing or sits right at the start, this parameter takes the
            // rest of the text (up to a next occurrence) and last ends the loop, so later
            // parameters keep their values.
            if (before && at < 0) {
                value = s;
                last = true;
            } else if (before && at == 0) {
                // Length characters, the width of the delimiter, are skipped before the value.
                s.remove(0, qMax<qint32>(0, d.Length()));
                const qsizetype next = s.indexOf(delimiter);
                value = next < 0 ? s : s.left(next);
                last = true;
            } else {
                value = takeBeforeText(s, delimiter, d.Length());
            }
            break;
        }
        case TDelimiterType::Position:
            if (before) {
                value = i == 0 ? copyAt(s, 1, d.Length()) : copyAt(s, d.Position(), d.Length());
            } else if (i == 0) {
                value = copyAt(s, 1, d.Position());
            } else {
                // Starts after as many characters as the previous parameter's Position.
                const qint64 start = qint64(out.GetItem(i - 1)->Delimiter().Position()) + 1;
                // The largest qsizetype as count means up to the end; copyAt cuts it to what is
                // left.
                value = i == n - 1 ? copyAt(s, start, std::numeric_limits<qsizetype>::max())
                                   : copyAt(s, start, d.Position());
            }
            break;
        default:
            // An unknown delimiter type returns the whole text as the one field and stops, keeping
            // the values already set.
            fields.append(text);
            return;
        }
        item.setValue(value);
        if (last)
            return;
    }
}

int parseCommaStructured(TIOParameters &out, const QString &text, int parts)
{
    if (text.isEmpty())
        return 0;
    setValue(out, 0, text.left(1));
    // "A" on its own sets only parameter 0 and counts as valid.
    if (text.size() == 1)
        return 0;
    if (text.at(1) != u',')
        return kAnswerNotByProtocol;
    const QString rest = text.mid(2);
    if (parts < 3) {
        // With fewer than three parts the rest is stored whole, commas included.
        setValue(out, 1, rest);
        return 0;
    }
    const qsizetype comma = rest.indexOf(u',');
    if (comma < 0)
        return kAnswerNotByProtocol;
    setValue(out, 1, rest.left(comma));
    // Only the first comma of the rest splits it, so "A,12,3,4" gives "A", "12" and "3,4". On an
    // error return, parameter 0 has already been set.
    setValue(out, 2, rest.mid(comma + 1));
    return 0;
}

} // namespace fdcmd
