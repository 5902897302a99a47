// Date and time stamps for file names and log headers; the component's own text log.
#include "misc/FormatSettings.h"
#include "misc/MiscPlatform.h"
#include "misc/TFDMisc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString twoDigits(int v)
{
    // Pads one-digit values with a leading zero: 7 gives "07", 12 stays "12".
    return v < 10 ? u'0' + QString::number(v) : QString::number(v);
}

int yearFrom2000(int year)
{
    // Years below 2000 are taken as two-digit years: 24 becomes 2024, while 2024 stays 2024.
    return year < 2000 ? year + 2000 : year;
}

// Appends one line (UTF-8, CR LF) to a text file, creating it when missing.
bool appendLine(const QString &path, const QString &line)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The line and its CR LF go out as one write; a short write or a failed flush returns false.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace

QString TFDMisc::DateAndTimeToFilename(const QDateTime &DT)
{
    // Constructed before the formats are changed, so its destructor runs after the string is
    // built, also when an exception is thrown.
    TFormatSettingsGuard restore; // the process-wide formats come back whatever happens
    const QString date = qn::fmt::kFileNameDate.toString();
    const QString time = qn::fmt::kFileNameTime.toString();
    // The long time format becomes the file-name time format, which formatDateTime reads back from
    // TFormatSettings below.
    set_LocalShits(u'_', u'_', u'.', date, time, date, time);
    const QDate d = DT.date();
    const QString zero = QStringLiteral("0");
    // Month and day are padded on the left to two characters with zeros.
    return QString::number(d.year()) + u'_' + padString(QString::number(d.month()), zero, 2, pcLeft) + u'_' +
           padString(QString::number(d.day()), zero, 2, pcLeft) + u'_' +
           formatDateTime(TFormatSettings::instance().LongTimeFormat(), DT);
}

QString TFDMisc::Date_ToLogHeader(const QDateTime &DT)
{
    // An invalid value gives a single underscore instead of a date.
    if (!DT.isValid())
        return QStringLiteral("_");
    const QDate d = DT.date();
    // Days below 10 get a leading zero ("05"); other days get a trailing space ("15 ").
    const QString day = d.day() < 10 ? u'0' + QString::number(d.day()) : QString::number(d.day()) + u' ';
    return QString::number(yearFrom2000(d.year())) + u'.' + twoDigits(d.month()) + u'.' + day;
}

QString TFDMisc::Time_ToLogHeader(const QDateTime &DT)
{
    if (!DT.isValid())
        return QStringLiteral("_");
    const QTime t = DT.time();
    // Milliseconds are not padded: 5 ms gives "...:5", 250 ms gives "...:250".
    return twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second()) + u':' +
           QString::number(t.msec());
}

QString TFDMisc::get_YearFor_FName(const QDateTime &DT)
{
    return QString::number(yearFrom2000(DT.date().year()));
}

QString TFDMisc::get_MonthFor_FName(const QDateTime &DT)
{
    return twoDigits(DT.date().month());
}

QString TFDMisc::get_DayFor_FName(const QDateTime &DT)
{
    return twoDigits(DT.date().day());
}

QString TFDMisc::get_HourFor_FName(const QDateTime &DT)
{
    return twoDigits(DT.time().hour());
}

QString TFDMisc::get_MinFor_FName(const QDateTime &DT)
{
    return twoDigits(DT.time().minute());
}

QString TFDMisc::get_SecFor_FName(const QDateTime &DT)
{
    return twoDigits(DT.time().second());
}

// Needs fLogFolder to name an existing folder, which set_LogFolder ensures. An existing log file
// is kept as it is; otherwise the first line is written and the result says whether the file now
// exists.
bool TFDMisc::set_LogFile()
{
    try {
        if (!QFileInfo(fLogFolder).isDir())
            return false;
        const QString exe = qn::misc_platform::executablePath();
        if (exe.isEmpty())
            return false;
        // "Shop tool.exe" logs to "Shop tool_Log.txt"; a name without an extension just gets the suffix.
        const QFileInfo fi(exe);
        const QString base = fi.suffix().isEmpty() ? fi.fileName() : fi.completeBaseName();
        fLogFile = checkForPathDelimiter(fLogFolder) + base + QStringLiteral("_Log.txt");
        if (QFileInfo::exists(fLogFile))
            return true;
        appendLine(fLogFile, dateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral(":Log file creation"));
        return QFileInfo::exists(fLogFile);
    } catch (...) {
        return false;
    }
}

void TFDMisc::log_Text(const QString &targetText)
{
    // Logging does nothing until set_LogFile has created the file; if the file is deleted later,
    // further lines are dropped without error.
    if (fLogFile.isEmpty() || !QFileInfo::exists(fLogFile))
        return;
    appendLine(fLogFile, u'[' + dateTimeToStr(QDateTime::currentDateTime()) + QStringLiteral("]: ") + targetText);
}

void TFDMisc::log_TextToFolder(const QString &targetFolder, const QString &targetFileName, const QString &targetText)
{
    // Creates the folder and its parents when missing; unlike log_Text, no time stamp is added and
    // failures throw EInOutError.
    const QString folder = checkForPathDelimiter(targetFolder);
    if (!force_ThisFolder(folder))
        throw EInOutError(QStringLiteral("Cannot create the folder \"%1\".").arg(folder).toStdString());
    const QString path = folder + targetFileName;
    if (!appendLine(path, targetText))
        throw EInOutError(QStringLiteral("Cannot write \"%1\".").arg(path).toStdString());
}

// Reads the whole log and returns it with CR LF line ends. "a\r\nb\n" splits into "a\r", "b" and a
// final empty piece; the empty piece is dropped and the pieces are rejoined as "a\r\nb\r\n".
QString TFDMisc::get_LogFile() const
{
    if (fLogFile.isEmpty())
        return {};
    QFile f(fLogFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString out;
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        out += line + QStringLiteral("\r\n");
    }
    return out;
}
