/*
 * Renders Delphi-style date and time patterns through a shared set of separators and stored
 * formats, and handles four-decimal fixed-point numbers as scaled integers. render walks a pattern
 * left to right, turns each run of a letter into one field and recurses for letters that stand for
 * a whole stored format. formatDateTime and dateTimeToStr call it, and the free functions go
 * through the process-wide instance. The dec4 functions parse text into values scaled by 10000,
 * round them half to even and format them back.
 */
#include "misc/FormatSettings.h"

#include <QLocale>

#include <algorithm>
#include <limits>

TFormatSettings::TFormatSettings()
    : fDecimalSeparator(u'.'), fDateSeparator(u'.'), fTimeSeparator(u':'),
      fShortDateFormat(qn::fmt::kShortDate.toString()), fLongDateFormat(qn::fmt::kShortDate.toString()),
      fShortTimeFormat(qn::fmt::kTime.toString()), fLongTimeFormat(qn::fmt::kTime.toString())
{
}

TFormatSettings &TFormatSettings::instance()
{
    static TFormatSettings settings;
    return settings;
}

namespace {

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QChar upper(QChar c)
{
    const char16_t u = c.unicode();
    // Only ASCII a-z are raised, so other letters fall through render's switch and are copied as
    // they are.
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

void appendNumber(QString &out, int value, int digits)
{
    // Pads but never cuts: 2024 with two digits stays 2024, which is why yy passes year % 100.
    out += QString::number(value).rightJustified(digits, u'0');
}

bool startsWithNoCase(QStringView text, qsizetype at, QStringView what)
{
    return text.size() - at >= what.size() && text.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Whether an am/pm marker follows in the rest of the pattern (outside quotes):
// the hour is then shown on the 12-hour clock.
bool twelveHourClockFollows(QStringView f, qsizetype from)
{
    QChar quote;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if (startsWithNoCase(f, i, u"am/pm") || startsWithNoCase(f, i, u"a/p") || startsWithNoCase(f, i, u"ampm"))
            return true;
    }
    return false;
}

// One Delphi-style pattern rendered into out. Nested formats (c, t, ddddd...)
// recurse at most twice, so a pattern naming itself cannot loop.
void render(const TFormatSettings &fs, QStringView f, const QDateTime &dt, int depth, QString &out)
{
    if (depth > 2)
        return;
    const QDate date = dt.date();
    const QTime time = dt.time();
    const QLocale c = QLocale::c();
    // The last letter seen decides whether an m means minutes: in hh:mm the colon is not a letter,
    // so the m still follows H.
    QChar lastToken = u' ';
    qsizetype i = 0;
    const qsizetype n = f.size();
    while (i < n) {
        const QChar starter = f.at(i);
        QChar token = upper(starter);
        if (isAsciiLetter(token)) {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        const qsizetype tokenStart = i;
        ++i;
        // Counts repeats of the exact starting character, case included, so Dd is two one-letter
        // tokens.
        auto count = [&]() {
            int k = 1;
            while (i < n && f.at(i) == starter) {
                ++i;
                ++k;
            }
            return k;
        };
        switch (token.unicode()) {
        case u'Y': {
            const int k = count();
            // The year 2024 gives 24 for y or yy and 2024 for yyy or more.
            if (k <= 2)
                appendNumber(out, date.year() % 100, 2);
            else
                appendNumber(out, date.year(), 4);
            break;
        }
        case u'M': {
            const int k = count();
            if (k <= 2)
                appendNumber(out, date.month(), k);
            else
                out += c.monthName(date.month(), k == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        }
        case u'D': {
            const int k = count();
            if (k <= 2)
                appendNumber(out, date.day(), k);
            else if (k <= 4)
                out += c.dayName(date.dayOfWeek(), k == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                render(fs, k == 5 ? fs.ShortDateFormat() : fs.LongDateFormat(), dt, depth + 1, out);
            break;
        }
        case u'H': {
            const int k = std::min(count(), 2);
            int hour = time.hour();
            // When an am/pm marker comes later in this pattern, hour 0 shows as 12 and hour 13 as
            // 1.
            if (twelveHourClockFollows(f, i)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            appendNumber(out, hour, k);
            break;
        }
        case u'N':
            appendNumber(out, time.minute(), std::min(count(), 2));
            break;
        case u'S':
            appendNumber(out, time.second(), std::min(count(), 2));
            break;
        case u'Z':
            // z shows 7 ms as 7, while zzz pads it to 007.
            appendNumber(out, time.msec(), std::min(count(), 3));
            break;
        case u'T':
            render(fs, count() == 1 ? fs.ShortTimeFormat() : fs.LongTimeFormat(), dt, depth + 1, out);
            break;
        case u'C':
            count();
            render(fs, fs.ShortDateFormat(), dt, depth + 1, out);
            // c is the short date, then a blank and the long time unless the time is exactly
            // midnight.
            if (time != QTime(0, 0)) {
                out += u' ';
                render(fs, fs.LongTimeFormat(), dt, depth + 1, out);
            }
            break;
        case u'A': {
            const bool pm = time.hour() >= 12;
            // The marker copies the pattern's own letters, so case follows the pattern: am/pm at
            // 14:00 gives pm and AM/PM gives PM. An a that starts none of the three markers is
            // copied as is.
            if (startsWithNoCase(f, tokenStart, u"am/pm")) {
                const QStringView word = f.mid(tokenStart + (pm ? 3 : 0), 2);
                out += word;
                i = tokenStart + 5;
            } else if (startsWithNoCase(f, tokenStart, u"a/p")) {
                out += f.at(tokenStart + (pm ? 2 : 0));
                i = tokenStart + 3;
            } else if (startsWithNoCase(f, tokenStart, u"ampm")) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i = tokenStart + 4;
            } else {
                out += starter;
            }
            break;
        }
        case u'/':
            if (!fs.DateSeparator().isNull())
                out += fs.DateSeparator();
            break;
        case u':':
            if (!fs.TimeSeparator().isNull())
                out += fs.TimeSeparator();
            break;
        case u'\'':
        case u'"': {
            // Quoted text is copied without its quotes, and an unclosed quote copies to the end of
            // the pattern.
            const qsizetype end = f.indexOf(starter, i);
            const qsizetype stop = end < 0 ? n : end;
            out += f.mid(i, stop - i);
            i = end < 0 ? n : end + 1;
            break;
        }
        default:
            out += starter;
            break;
        }
    }
}

} // namespace

QString TFormatSettings::formatDateTime(QStringView pattern, const QDateTime &dt) const
{
    if (!dt.isValid())
        return {};
    QString out;
    render(*this, pattern, dt, 0, out);
    return out;
}

QString TFormatSettings::dateTimeToStr(const QDateTime &dt) const
{
    if (!dt.isValid())
        return {};
    return formatDateTime(fShortDateFormat, dt) + u' ' + formatDateTime(fLongTimeFormat, dt);
}

QString formatDateTime(QStringView pattern, const QDateTime &dt)
{
    return TFormatSettings::instance().formatDateTime(pattern, dt);
}

QString dateTimeToStr(const QDateTime &dt)
{
    return TFormatSettings::instance().dateTimeToStr(dt);
}

namespace qn::dec4 {
namespace {

constexpr qint64 kPow10[] = {1, 10, 100, 1000, 10000};

} // namespace

std::optional<qint64> parse(QStringView text, QChar separator)
{
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+')) {
        negative = t.at(i) == u'-';
        ++i;
    }
    // Bound on the whole part, so whole * 10000 plus at most 9999 decimals plus 1 from rounding
    // still fits in qint64.
    constexpr qint64 kMaxWhole = (std::numeric_limits<qint64>::max() - kScale) / kScale;
    qint64 whole = 0;
    int digits = 0;
    // Only ASCII digits count. digits covers both parts, so a lone sign or separator is rejected
    // while .5 and 5. pass.
    for (; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 0x80; ++i, ++digits) {
        whole = whole * 10 + (t.at(i).unicode() - u'0');
        if (whole > kMaxWhole)
            return std::nullopt;
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    int roundDigit = -1;        // the fifth decimal, if any
    bool stickyNonZero = false; // any non-zero decimal after the fifth
    if (i < t.size() && t.at(i) == separator) {
        for (++i; i < t.size() && t.at(i).isDigit() && t.at(i).unicode() < 0x80; ++i, ++digits) {
            const int d = t.at(i).unicode() - u'0';
            if (fractionDigits < 4) {
                fraction = fraction * 10 + d;
                ++fractionDigits;
            } else if (roundDigit < 0) {
                roundDigit = d;
            } else if (d != 0) {
                stickyNonZero = true;
            }
        }
    }
    // Anything after the number, an inner blank included, makes the text invalid.
    if (i != t.size() || digits == 0)
        return std::nullopt;
    // Fills the decimals up to four places: 1.5 has fraction 5 with one digit, giving 5000 and the
    // value 15000.
    fraction *= kPow10[4 - fractionDigits];
    qint64 value = whole * kScale + fraction;
    // Half to even on the scaled value: 0.00005 stays 0, 0.00015 becomes 2, and 0.000051 becomes 1
    // because a later non-zero digit makes it more than half.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyNonZero || (value & 1))))
        ++value;
    // The sign is applied after rounding, so -0.00015 gives -2, the mirror of the positive case.
    return negative ? -value : value;
}

qint64 round(qint64 value, int places)
{
    if (places >= 4)
        return value;
    if (places < 0)
        places = 0;
    const quint64 unit = static_cast<quint64>(kPow10[4 - places]);
    const bool negative = value < 0;
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    quint64 q = magnitude / unit;
    const quint64 r = magnitude % unit;
    // Example at two places: 1.005 is 10050, giving q 100 and r 50, a tie with q even, so the
    // result is 10000. 1.015 is 10150, giving q 101, which is odd, so the result is 10200.
    if (2 * r > unit || (2 * r == unit && (q & 1)))
        ++q;
    const auto rounded = static_cast<qint64>(q * unit);
    return negative ? -rounded : rounded;
}

QString format(qint64 value, int places, QChar separator)
{
    places = std::clamp(places, 0, 4);
    const qint64 v = round(value, places);
    // Tested on the rounded value, so -0.0001 at two places rounds to 0 and gets no minus sign.
    const quint64 magnitude = v < 0 ? 0 - static_cast<quint64>(v) : static_cast<quint64>(v);
    QString out;
    if (v < 0)
        out += u'-';
    out += QString::number(magnitude / kScale);
    if (places > 0) {
        out += separator;
        // Drops the rounded-away digits: 12.5, stored as 125000, at one place gives 5000 / 1000,
        // which is 5.
        const quint64 fraction = (magnitude % kScale) / static_cast<quint64>(kPow10[4 - places]);
        out += QString::number(fraction).rightJustified(places, u'0');
    }
    return out;
}

} // namespace qn::dec4
