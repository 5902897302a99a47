// Delimited values, answer lists and CSV fields.
#include "misc/TFDMisc.h"

#include <algorithm>

namespace {

constexpr int kCsvNotInFormat = -10529; // The CSV file is not in format ("";"";"";)
constexpr int kCsvHeaderRow = -10530;   // This is a header row.
constexpr int kListMissing = -18;

// Blanks and control characters, as the platform's trimming sees them.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

QString trimLeftBlanks(const QString &s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s.at(i)))
        ++i;
    return s.mid(i);
}

QString trimBlanks(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && isBlank(s.at(end - 1)))
        --end;
    return trimLeftBlanks(s.left(end));
}

// Splits at single delimiter characters; `isDelimiter` decides per character.
template <typename Pred> int splitAt(const QString &sourceString, Pred isDelimiter, QStringList &target)
{
    QString current;
    for (const QChar c : sourceString) {
        if (isDelimiter(c)) {
            target.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        target.append(current);
    return static_cast<int>(target.size());
}

// The one-character delimiters of a list, case-folded; longer entries can
// never equal a single character.
QString foldedDelimiterChars(const QStringList &delimiters)
{
    QString chars;
    for (const QString &d : delimiters)
        if (d.size() == 1)
            chars += d.toCaseFolded();
    return chars;
}

// Non-empty delimiters, longest first.
QStringList longestFirst(const QStringList &delimiters)
{
    QStringList out;
    for (const QString &d : delimiters)
        if (!d.isEmpty())
            out.append(d);
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return out;
}

// Removes a delimiter at the start of s (the longest that fits); true if one was removed.
bool dropLeadingDelimiter(QString &s, const QStringList &sortedDelimiters)
{
    for (const QString &d : sortedDelimiters) {
        if (s.startsWith(d)) {
            s.remove(0, d.size());
            return true;
        }
    }
    return false;
}

// The earliest position of any delimiter in s, or -1.
qsizetype firstDelimiterAt(const QString &s, const QStringList &sortedDelimiters)
{
    qsizetype best = -1;
    for (const QString &d : sortedDelimiters) {
        const qsizetype at = s.indexOf(d);
        if (at >= 0 && (best < 0 || at < best))
            best = at;
    }
    return best;
}

} // namespace

QString TFDMisc::get_Value_Before(QString &source_String, const QString &target_Delimiter, bool delete_BeforeDelimiter)
{
    const qsizetype at = target_Delimiter.isEmpty() ? -1 : source_String.indexOf(target_Delimiter);
    if (at < 0) {
        QString result = source_String;
        if (delete_BeforeDelimiter)
            source_String.clear();
        return result;
    }
    QString result = source_String.left(at);
    if (delete_BeforeDelimiter)
        source_String.remove(0, at + 1); // the value and the first character of the delimiter
    return result;
}

QString TFDMisc::get_Value_Before(QString &source_String, const QString &target_Delimiter, bool delete_BeforeDelimiter,
                                  const QString &charactersForDelete)
{
    QString result = get_Value_Before(source_String, target_Delimiter, delete_BeforeDelimiter);
    for (const QChar c : charactersForDelete)
        if (!remove_SubString(QString(c), result))
            break;
    return result;
}

QString TFDMisc::get_Value_BetweenDelimiters(QString &source_String, bool delete_Delimiter,
                                             bool delete_DataAfterDelimiter, const QString &delimiter_Value1,
                                             const QString &delimiter_Value2)
{
    if (source_String.isEmpty())
        return {};
    if (!delimiter_Value1.isEmpty() && delete_Delimiter && source_String.startsWith(delimiter_Value1))
        source_String.remove(0, delimiter_Value1.size());
    if (delimiter_Value2.isEmpty())
        return source_String;
    const qsizetype at = source_String.indexOf(delimiter_Value2);
    if (at <= 0)
        return source_String; // not found, or right at the start
    QString result = source_String.left(at);
    if (delete_DataAfterDelimiter)
        source_String.remove(0, at); // the second delimiter stays at the start
    return result;
}

bool TFDMisc::it_IsDelimiter(const QString &targetText, const QStringList *delimiters)
{
    if (!delimiters || delimiters->isEmpty())
        return false;
    return delimiters->contains(targetText, Qt::CaseInsensitive);
}

int TFDMisc::fillAnswerList(const QString &sourceString, const QStringList &delimiterList, QStringList *targetList)
{
    if (!targetList)
        return -1;
    targetList->clear();
    if (delimiterList.isEmpty()) {
        targetList->append(sourceString);
        return 1;
    }
    const QString chars = foldedDelimiterChars(delimiterList);
    return splitAt(
        sourceString, [&](QChar c) { return chars.contains(c.toCaseFolded()); }, *targetList);
}

int TFDMisc::fillAnswerList(const QString &sourceString, const QStringList *delimiterList, QStringList *targetList)
{
    if (!targetList)
        return -1;
    targetList->clear();
    if (!delimiterList)
        return -1;
    if (sourceString.isEmpty())
        return 0;
    return fillAnswerList(sourceString, *delimiterList, targetList);
}

QString TFDMisc::get_FirstValue_AfterDelimiter(QString &source_String, bool first_DelimiterIsEmpty,
                                               bool delete_Delimiter, bool delete_DataAfterDelimiter,
                                               const QStringList *delimiters)
{
    if (!delimiters)
        return {};
    const QStringList sorted = longestFirst(*delimiters);
    if (!first_DelimiterIsEmpty && delete_Delimiter)
        dropLeadingDelimiter(source_String, sorted);
    const qsizetype at = firstDelimiterAt(source_String, sorted);
    if (at < 0) {
        // The last value: everything that is left.
        QString result = source_String;
        if (delete_DataAfterDelimiter)
            source_String.clear();
        return result;
    }
    QString result = source_String.left(at);
    if (delete_DataAfterDelimiter)
        source_String.remove(0, at); // the delimiter stays at the start for the next call
    return result;
}

int TFDMisc::get_Values_AfterDelimiters(const QString &source_String, bool first_DelimiterIsEmpty,
                                        const QStringList *delimiters, QStringList *values)
{
    if (!delimiters || !values)
        return kListMissing;
    values->clear();
    const QStringList sorted = longestFirst(*delimiters);
    QString rest = source_String;
    if (!first_DelimiterIsEmpty)
        dropLeadingDelimiter(rest, sorted);
    // Every pass takes a value and the delimiter after it, so the text
    // shrinks each time and the loop ends. A trailing delimiter gives no
    // empty last value.
    while (!rest.isEmpty()) {
        const qsizetype at = firstDelimiterAt(rest, sorted);
        if (at < 0) {
            values->append(rest);
            break;
        }
        values->append(rest.left(at));
        rest.remove(0, at);
        dropLeadingDelimiter(rest, sorted);
    }
    return 0;
}

int TFDMisc::check_For_CSVStandart(const QString &tmpSource, int len)
{
    if (len <= 1 || tmpSource.isEmpty() || tmpSource.at(0) != u'"')
        return kCsvNotInFormat;
    if (tmpSource.size() > 1 && (tmpSource.endsWith(u'"') || tmpSource.endsWith(QStringLiteral("\";"))))
        return 0;
    return kCsvNotInFormat;
}

QString TFDMisc::csv_This(const QString &inputValue)
{
    const bool hasContent = std::any_of(inputValue.cbegin(), inputValue.cend(), [](QChar c) { return !isBlank(c); });
    return u'"' + (hasContent ? trimLeftBlanks(inputValue) : inputValue) + QStringLiteral("\";");
}

QString TFDMisc::get_CSV_Value(QString &sourceString, bool deleteSource)
{
    QString value = get_Value_Before(sourceString, QStringLiteral(";"), deleteSource);
    if (value.startsWith(u'"'))
        value.remove(0, 1);
    if (value.endsWith(u'"'))
        value.chop(1);
    return value;
}

int TFDMisc::fill_CSV_ToList(const QString &sourceString, QStringList *targetList)
{
    return fill_CSV_ToList(sourceString, false, QString(), QString(), targetList);
}

int TFDMisc::fill_CSV_ToList(const QString &sourceString, bool check_ForHeader, const QString &first_HeaderValue,
                             const QString &alt_HeaderValue, QStringList *targetList)
{
    if (!targetList)
        return -1;
    targetList->clear();
    QString rest = trimBlanks(sourceString);
    const int format = check_For_CSVStandart(rest, static_cast<int>(rest.size()));
    if (format != 0)
        return format;
    if (check_ForHeader) {
        const QString first = get_CSV_Value(rest, false);
        // An empty header value means "none": it does not make a row with an
        // empty first field a header.
        if ((!first_HeaderValue.isEmpty() && first == first_HeaderValue) ||
            (!alt_HeaderValue.isEmpty() && first == alt_HeaderValue))
            return kCsvHeaderRow;
    }
    while (!rest.isEmpty() && rest != QStringLiteral(";"))
        targetList->append(get_CSV_Value(rest, true));
    return 0;
}
