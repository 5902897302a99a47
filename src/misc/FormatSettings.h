// The process-wide date, time and number formats, Delphi-style date/time
// patterns rendered through them, and exact fixed-point decimal helpers.
#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The format patterns the system uses.
namespace qn::fmt {
inline constexpr QStringView kShortDate = u"dd.mm.yyyy";      // the window's short date
inline constexpr QStringView kTime = u"hh:mm:ss";             // the window's short and long time
inline constexpr QStringView kTimeWithMs = u"hh:mm:ss:zzz";   // the engine's and the sniffer's time stamps
inline constexpr QStringView kFileNameDate = u"yyyy.mm.dd";   // date part of file-name stamps
inline constexpr QStringView kFileNameTime = u"HH:MM:SS:ZZZ"; // time part of file-name stamps
} // namespace qn::fmt

// Date, time and number formats. One process-wide instance (instance()) is
// shared by the window, the engine's time stamps and the log files; it belongs
// to the main thread. Copies are plain values (save/restore with a copy or
// TFormatSettingsGuard).
//
// Patterns use the Delphi letters: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes when right after an h/hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt,
// c, am/pm, a/p, ampm; "/" is the date separator, ":" the time separator,
// text in '...' or "..." is copied; letters match in either case.
class TFormatSettings {
public:
    TFormatSettings(); // ".", ".", ":", "dd.mm.yyyy" for both dates, "hh:mm:ss" for both times

    static TFormatSettings &instance();

    QChar DecimalSeparator() const { return fDecimalSeparator; }
    void setDecimalSeparator(QChar v) { fDecimalSeparator = v; }
    QChar DateSeparator() const { return fDateSeparator; }
    void setDateSeparator(QChar v) { fDateSeparator = v; }
    QChar TimeSeparator() const { return fTimeSeparator; }
    void setTimeSeparator(QChar v) { fTimeSeparator = v; }
    QString ShortDateFormat() const { return fShortDateFormat; }
    void setShortDateFormat(const QString &v) { fShortDateFormat = v; }
    QString LongDateFormat() const { return fLongDateFormat; }
    void setLongDateFormat(const QString &v) { fLongDateFormat = v; }
    QString ShortTimeFormat() const { return fShortTimeFormat; }
    void setShortTimeFormat(const QString &v) { fShortTimeFormat = v; }
    QString LongTimeFormat() const { return fLongTimeFormat; }
    void setLongTimeFormat(const QString &v) { fLongTimeFormat = v; }

    bool operator==(const TFormatSettings &other) const = default;

    // dt rendered with a Delphi-style pattern under these settings.
    QString formatDateTime(QStringView pattern, const QDateTime &dt) const;
    // The default date-time text: short date, a blank, long time.
    QString dateTimeToStr(const QDateTime &dt) const;
    QString dateToStr(const QDateTime &dt) const { return formatDateTime(fShortDateFormat, dt); }
    QString timeToStr(const QDateTime &dt) const { return formatDateTime(fLongTimeFormat, dt); }

private:
    QChar fDecimalSeparator;
    QChar fDateSeparator;
    QChar fTimeSeparator;
    QString fShortDateFormat;
    QString fLongDateFormat;
    QString fShortTimeFormat;
    QString fLongTimeFormat;
};

// Saves the process-wide settings and puts them back when it goes out of
// scope, also when an exception passes.
class TFormatSettingsGuard {
public:
    TFormatSettingsGuard() : fSaved(TFormatSettings::instance()) {}
    ~TFormatSettingsGuard() { TFormatSettings::instance() = fSaved; }
    TFormatSettingsGuard(const TFormatSettingsGuard &) = delete;
    TFormatSettingsGuard &operator=(const TFormatSettingsGuard &) = delete;

private:
    TFormatSettings fSaved;
};

// Shortcuts through the process-wide instance.
QString formatDateTime(QStringView pattern, const QDateTime &dt);
QString dateTimeToStr(const QDateTime &dt);

// Exact fixed-point values with four decimals, held as integers scaled by
// 10000 (12.5 is 125000). No binary floating point is involved anywhere.
namespace qn::dec4 {

constexpr qint64 kScale = 10000;

// Parses an optional sign, digits, and an optional separator with digits
// (".5" and "5." are accepted; blanks around are ignored). More than four
// decimals are rounded half to even. Empty text, any other character or an
// overflow gives nullopt.
std::optional<qint64> parse(QStringView text, QChar separator = u'.');

// value rounded to `places` decimals (0 to 4), halves to the even neighbour;
// the result stays scaled by 10000.
qint64 round(qint64 value, int places);

// value with exactly `places` decimals (0 to 4, clamped), rounded half to even:
// 1.005 -> "1.00", 1.015 -> "1.02". No "-" in front of a value that rounds to 0.
QString format(qint64 value, int places, QChar separator = u'.');

} // namespace qn::dec4
