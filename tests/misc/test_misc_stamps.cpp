/*
 * Tests TFDMisc's date and time text helpers and its text log. File-name stamps and log headers
 * use fixed layouts whatever the process-wide TFormatSettings hold; tests that change those
 * settings restore them with TFormatSettingsGuard. The log needs set_LogFolder, then set_LogFile,
 * then log_Text, and writes made before set_LogFile or after the file vanished are dropped.
 * log_TextToFolder appends one line to a named file, creating its folders, and throws EInOutError
 * when it cannot.
 */
#include "misc/FormatSettings.h"
#include "misc/TFDMisc.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Single-digit day, month, minute, second and millisecond make zero padding visible in the stamps.
const QDateTime kStamp(QDate(2024, 3, 7), QTime(14, 5, 9, 7));

// Returns an empty array when the file cannot be opened, so a missing file never matches expected
// text.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The component names its log after the running executable (this test program).
const QString kLogName = QStringLiteral("tests_misc_Log.txt");

} // namespace

// Even with every separator and format replaced through set_LocalShits, DateAndTimeToFilename
// gives yyyy_mm_dd_hh_nn_ss_zzz with the milliseconds padded to three digits. The settings are
// still equal afterwards, also for the form that stamps the current time.
TEST(MiscStamps, FileNameStampLeavesTheFormatsAsTheyWere)
{
    TFormatSettingsGuard restore;
    TFDMisc::set_LocalShits(u'-', u'.', u',', QStringLiteral("d/m/yy"), QStringLiteral("h:n"), QStringLiteral("dddd"),
                            QStringLiteral("hh:nn"));
    const TFormatSettings before = TFormatSettings::instance();
    EXPECT_EQ(TFDMisc::DateAndTimeToFilename(kStamp), QStringLiteral("2024_03_07_14_05_09_007"));
    EXPECT_EQ(TFDMisc::DateAndTimeToFilename(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999))),
              QStringLiteral("2025_12_31_23_59_59_999"));
    EXPECT_EQ(TFormatSettings::instance(), before);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}(_\\d\\d){5}_\\d{3}$"))
                    .match(TFDMisc::DateAndTimeToFilename())
                    .hasMatch());
    EXPECT_EQ(TFormatSettings::instance(), before);
}

// The date header is year.month.day, and the time header pads hours, minutes and seconds but not
// the milliseconds. An invalid QDateTime gives "_" for both.
TEST(MiscStamps, LogHeadersAndFileNameParts)
{
    struct Case {
        QDateTime dt;
        const char *date;
        const char *time;
    };
    const Case cases[] = {
        {kStamp, "2024.03.07", "14:05:09:7"},
        {QDateTime(QDate(2024, 3, 17), QTime(9, 5, 3, 120)), "2024.03.17 ", "09:05:03:120"},
        {QDateTime(QDate(2024, 11, 10), QTime(0, 0, 0, 0)), "2024.11.10 ", "00:00:00:0"},
        {QDateTime(QDate(1999, 1, 9), QTime(23, 59, 59, 999)), "3999.01.09", "23:59:59:999"}, // 2000 added below 2000
        {QDateTime(), "_", "_"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TFDMisc::Date_ToLogHeader(c.dt), QString::fromLatin1(c.date));
        EXPECT_EQ(TFDMisc::Time_ToLogHeader(c.dt), QString::fromLatin1(c.time));
    }

    // Each file-name part is one zero-padded field, two digits wide or four for the year.
    const QDateTime dt(QDate(2024, 3, 7), QTime(14, 0, 5));
    EXPECT_EQ(TFDMisc::get_YearFor_FName(dt), QStringLiteral("2024"));
    EXPECT_EQ(TFDMisc::get_MonthFor_FName(dt), QStringLiteral("03"));
    EXPECT_EQ(TFDMisc::get_DayFor_FName(dt), QStringLiteral("07"));
    EXPECT_EQ(TFDMisc::get_HourFor_FName(dt), QStringLiteral("14"));
    EXPECT_EQ(TFDMisc::get_MinFor_FName(dt), QStringLiteral("00"));
    EXPECT_EQ(TFDMisc::get_SecFor_FName(dt), QStringLiteral("05"));
    EXPECT_EQ(TFDMisc::get_DayFor_FName(QDateTime(QDate(2024, 3, 27), QTime())), QStringLiteral("27"));
}

// log_Text before set_LogFile creates nothing. set_LogFile creates the log in LogFolder and writes
// "stamp:Log file creation". Each log_Text then appends "[stamp]: text" with CRLF in UTF-8, even
// for empty text, using the process-wide formats. get_LogFile returns the whole content.
TEST(MiscTextLog, WritesOnlyAfterSetLogFile)
{
    QTemporaryDir dir;
    TFDMisc misc;
    ASSERT_TRUE(misc.set_LogFolder(dir.path(), QStringLiteral("Log")));
    // kLogName is appended directly, so LogFolder ends with a separator.
    const QString path = misc.LogFolder() + kLogName;

    misc.log_Text(QStringLiteral("too early"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(misc.get_LogFile().isEmpty());

    TFormatSettingsGuard restore;
    // Resetting to the default formats makes the stamp pattern below hold whatever an earlier test
    // left behind; the guard puts the previous settings back.
    TFormatSettings::instance() = TFormatSettings(); // dd.mm.yyyy hh:mm:ss
    ASSERT_TRUE(misc.set_LogFile());
    EXPECT_EQ(misc.LogFile(), path);
    misc.log_Text(QStringLiteral("Цена 2.50"));
    misc.log_Text(QString());

    const QString stamp = QStringLiteral("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d");
    const QRegularExpression expected(
        QStringLiteral("^%1:Log file creation\r\n\\[%1\\]: Цена 2\\.50\r\n\\[%1\\]: \r\n$").arg(stamp));
    const QString content = QString::fromUtf8(readFile(path));
    EXPECT_TRUE(expected.match(content).hasMatch()) << content.toStdString();
    EXPECT_EQ(misc.get_LogFile(), content);

    // An existing log is kept when set_LogFile runs again.
    EXPECT_TRUE(misc.set_LogFile());
    EXPECT_EQ(QString::fromUtf8(readFile(path)), content);

    // A log whose file went away is not written to.
    QFile::remove(path);
    misc.log_Text(QStringLiteral("lost"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(misc.get_LogFile().isEmpty());
}

// With its folder removed, set_LogFile returns false and does not recreate the folder, and a later
// log_Text creates nothing either.
TEST(MiscTextLog, SetLogFileFailsWithoutItsFolder)
{
    QTemporaryDir dir;
    TFDMisc misc;
    ASSERT_TRUE(misc.set_LogFolder(dir.path(), QStringLiteral("Log")));
    const QString folder = misc.LogFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_FALSE(misc.set_LogFile());
    EXPECT_FALSE(QFileInfo::exists(folder));
    misc.log_Text(QStringLiteral("nothing"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// Each call appends the text plus CRLF as UTF-8, and missing parent folders are created. A folder
// given with or without a trailing '/' names the same file. A folder path that is a regular file,
// or a file name with a subfolder that does not exist, throws EInOutError.
TEST(MiscTextLog, LogTextToFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    TFDMisc::log_TextToFolder(folder, QStringLiteral("plain.txt"), QStringLiteral("first"));
    TFDMisc::log_TextToFolder(folder + u'/', QStringLiteral("plain.txt"), QStringLiteral("второй"));
    EXPECT_EQ(QString::fromUtf8(readFile(folder + QStringLiteral("/plain.txt"))),
              QStringLiteral("first\r\nвторой\r\n"));

    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(TFDMisc::log_TextToFolder(blocker.fileName(), QStringLiteral("x.txt"), QStringLiteral("y")),
                 EInOutError);
    EXPECT_THROW(TFDMisc::log_TextToFolder(folder, QStringLiteral("missing/x.txt"), QStringLiteral("y")), EInOutError);
}
