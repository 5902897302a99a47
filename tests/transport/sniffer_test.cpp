// The traffic recorder: headers, rows, the log file and the settings file.
#include "support/TestFiles.h"
#include "transport/TSniffer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using qntest::readAll;

// The sniffer is initialised before one request/answer exchange is filled in. The tests therefore
// see initSniffer's defaults with these values laid over them.
class SnifferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        s.initSniffer();
        // An exchange as the engine fills it: command 107, first repeat.
        s.values.cRepeatIndex.toDeviceValue = QStringLiteral("1");
        s.values.cCommand.toDeviceValue = QStringLiteral("107");
        s.values.cDateTime.toDeviceValue = QStringLiteral("12.12.2026 10:00:00:123");
        s.values.cHEX.toDeviceValue = QStringLiteral("01 2F 20 6B ");
        s.values.cText.toDeviceValue = QStringLiteral("R\t1\t");
        s.values.cHEX.fromDeviceValue = QStringLiteral("01 30 ");
    }
    // Folders are given with a trailing '/', the form the sniffer's folder setters keep (see
    // FoldersAreCreatedAndEndWithASeparator).
    QString folder() const { return dir.path() + QLatin1Char('/'); }

    QTemporaryDir dir;
    TSniffer s;
};

TEST_F(SnifferTest, HeadersAreBuiltOnlyForTheDirectionsAskedFor)
{
    s.setCalc_Header_ToDevice(true);
    s.setCalc_Header_FromDevice(false);
    // Only the to-device header flag is on, so the from-device call leaves both from-device
    // headers empty. The common part begins with the default unique ID, -1, printed without a
    // description.
    s.calculate_Headers(TDataDirection::toDevice);
    s.calculate_Headers(TDataDirection::fromDevice);
    const QString common =
        QStringLiteral("[-1][Repeat count = 1][Command = 107][Date time = 12.12.2026 10:00:00:123][Type = Request]");
    EXPECT_EQ(s.toDevice_HumanHexHeader(), common + QStringLiteral("[hex ]"));
    EXPECT_EQ(s.toDevice_HumanTextHeader(), common + QStringLiteral("[text]"));
    EXPECT_TRUE(s.fromDevice_HumanHexHeader().isEmpty());
    EXPECT_TRUE(s.fromDevice_HumanTextHeader().isEmpty());

    // Items switched off or without description.
    s.snifferUIDRec.addDescriptionToHeader = true;
    s.snifferUIDRec.Value = 42;
    s.values.cDateTime.addToHeader = false;
    s.values.cCommand.addDescriptionToHeader = false;
    s.calculate_Headers(TDataDirection::toDevice);
    EXPECT_EQ(s.toDevice_HumanHexHeader(),
              QStringLiteral("[UnicID = 42][Repeat count = 1][107][Type = Request][hex ]"));
}

TEST_F(SnifferTest, FullRowsJoinHeaderAndValue)
{
    s.setCalc_Header_ToDevice(true);
    s.setCalc_Header_FromDevice(true);
    s.calculate_Headers(TDataDirection::toDevice);
    s.calculate_Headers(TDataDirection::fromDevice);

    // Rows stay empty while the full-rows flag is off, even though the headers are already
    // computed.
    s.calculate_FullRows(TDataDirection::toDevice);
    EXPECT_TRUE(s.full.hex_ToDeviceRow.isEmpty()) << "rows are off after initSniffer";

    s.setCalc_FullRows(true);
    s.calculate_FullRows(TDataDirection::toDevice);
    s.calculate_FullRows(TDataDirection::fromDevice);
    // Each full row is the direction's header followed by the raw value. The answer row carries
    // the "Answer " type value with its trailing blank.
    EXPECT_EQ(s.full.hex_ToDeviceRow, s.toDevice_HumanHexHeader() + QStringLiteral("01 2F 20 6B "));
    EXPECT_EQ(s.full.text_ToDeviceRow, s.toDevice_HumanTextHeader() + QStringLiteral("R\t1\t"));
    EXPECT_TRUE(s.full.hex_FromDeviceRow.endsWith(QStringLiteral("[Type = Answer ][hex ]01 30 ")))
        << s.full.hex_FromDeviceRow.toStdString();
}

TEST_F(SnifferTest, LogFileNameRules)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {
        {"", "connector_log.txt"},        {"   ", "connector_log.txt"}, {"traffic", "traffic.txt"},
        {" traffic.txt ", "traffic.txt"}, {"a.txt.old", "a.txt.old"},   {"log.csv", "log.csv.txt"},
    };
    for (const auto &c : cases) {
        s.setLogFileName(QString::fromLatin1(c.in));
        EXPECT_EQ(s.logFileName(), QLatin1String(c.out)) << "input \"" << c.in << "\"";
    }
}

TEST_F(SnifferTest, FoldersAreCreatedAndEndWithASeparator)
{
    const QString nested = dir.path() + QStringLiteral("/a/b");
    // The nested folders are created, and the stored path gains a trailing '/'.
    s.setLogFolder(nested);
    EXPECT_EQ(s.logFolder(), nested + QLatin1Char('/'));
    EXPECT_TRUE(QDir(nested).exists());

    s.setSettingsFolder(folder());
    EXPECT_EQ(s.settingsFolder(), folder());
    s.setSettingsFolder(QStringLiteral("   "));
    EXPECT_EQ(s.settingsFolder(), folder()) << "an empty value leaves the setting";

    s.setLogFolder(QString());
    EXPECT_TRUE(s.logFolder().isEmpty()) << "no drive C: to fall back to";
}

TEST_F(SnifferTest, FileLoggingNeedsAnExistingFolder)
{
    // Turning file logging on is refused while no log folder is set, and the header flags stay off
    // too. Once a folder exists, the same call sticks and also turns on both header flags and full
    // rows.
    s.setSaveToFile_isOn(true);
    EXPECT_FALSE(s.saveToFile_isOn()) << "no log folder";
    EXPECT_FALSE(s.calc_Header_ToDevice());

    s.setLogFolder(folder());
    s.setLogFileName(QStringLiteral("log"));
    s.setSaveToFile_isOn(true);
    ASSERT_TRUE(s.saveToFile_isOn());
    EXPECT_TRUE(s.calc_Header_ToDevice() && s.calc_Header_FromDevice() && s.calc_FullRows());

    s.logThis(QStringLiteral("first"), true);
    s.logThis(QStringLiteral("second"), false);
    const QByteArray text = readAll(folder() + QStringLiteral("log.txt"));
    // logThis with true prefixes the line with a day.month.year hour:minute:second stamp and a
    // colon; with false the line is written bare. Every line ends in CRLF.
    const QRegularExpression re(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d:first\r\nsecond\r\n$"));
    EXPECT_TRUE(re.match(QString::fromLatin1(text)).hasMatch()) << text.toStdString();

    s.setSaveToFile_isOn(false);
    s.logThis(QStringLiteral("third"), false);
    EXPECT_EQ(readAll(folder() + QStringLiteral("log.txt")), text) << "nothing written while off";

    // The folder vanished: the line is dropped silently.
    s.setSaveToFile_isOn(true);
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    s.logThis(QStringLiteral("lost"), true);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("log.txt")));
}

TEST_F(SnifferTest, SettingsFileRoundTrip)
{
    // The save writes keys under [HeaderSettings] and [DebugMode] with CRLF line ends. unicID keys
    // are written before cText keys, and log settings such as the normalised file name go to the
    // debug section.
    s.setSettingsFolder(folder());
    s.values.cCommand.headerDescription = QStringLiteral("Cmd: ");
    s.values.cCommand.addToHeader = false;
    s.snifferUIDRec.cColor = 123;
    s.hexPacket.footer.color = 456;
    s.values.cType.toDeviceValue = QStringLiteral("Req");
    s.setLogFileName(QStringLiteral("traffic"));
    ASSERT_TRUE(s.saveToFile());

    const QString ini = QString::fromUtf8(readAll(folder() + QStringLiteral("SnifferSettings.ini")));
    for (const char *line :
         {"[HeaderSettings]\r\n", "cCommand.addToHeader=0\r\n", "cType.fromDeviceValue=Answer \r\n",
          "hexPacket.footer.color=456\r\n", "[DebugMode]\r\n", "saveToFileIsOn=0\r\n", "LogFileName=traffic.txt\r\n"})
        EXPECT_TRUE(ini.contains(QLatin1String(line))) << line;
    EXPECT_LT(ini.indexOf(QLatin1String("unicID.addToHeader")), ini.indexOf(QLatin1String("cText.cColor")));

    TSniffer t;
    t.initSniffer();
    t.setSettingsFolder(folder());
    ASSERT_TRUE(t.loadFromFile());
    // The blank that ends "Cmd: " is not kept. Loading also copies each loaded colour into the
    // matching myColors field.
    EXPECT_EQ(t.values.cCommand.headerDescription, QStringLiteral("Cmd:")) << "the file keeps no trailing blanks";
    EXPECT_FALSE(t.values.cCommand.addToHeader);
    EXPECT_EQ(t.snifferUIDRec.cColor, 123u);
    EXPECT_EQ(t.myColors.unicID_Color, 123u);
    EXPECT_EQ(t.hexPacket.footer.color, 456u);
    EXPECT_EQ(t.myColors.hexPacket_FooterColor, 456u);
    EXPECT_EQ(t.values.cType.toDeviceValue, QStringLiteral("Req"));
    EXPECT_EQ(t.values.cType.fromDeviceValue, QStringLiteral("Answer "));
    EXPECT_EQ(t.logFileName(), QString()) << "the debug section is not read back";
}

TEST_F(SnifferTest, LoadsAFileOfTheWindowsToolWithDefaultsForMissingKeys)
{
    const QString data = QStringLiteral(QN_TEST_DATA "/transport/");
    s.setSettingsFolder(folder());
    ASSERT_TRUE(
        QFile::copy(data + QStringLiteral("SnifferSettings.ini"), folder() + QStringLiteral("SnifferSettings.ini")));
    // Because the file lacks cDateTime's description, loading sets it back to its default. The
    // value set just before the load is overwritten, not kept.
    s.values.cDateTime.headerDescription = QStringLiteral("changed");
    ASSERT_TRUE(s.loadFromFile());
    EXPECT_FALSE(s.snifferUIDRec.addDescriptionToHeader);
    EXPECT_EQ(s.snifferUIDRec.headerDescription, QStringLiteral("ID ="));
    EXPECT_EQ(s.snifferUIDRec.cColor, 255u);
    EXPECT_FALSE(s.values.cRepeatIndex.addToHeader);
    EXPECT_EQ(s.values.cCommand.headerDescription, QStringLiteral("Cmd="));
    // Both loaded values come back with a trailing blank.
    EXPECT_EQ(s.values.cType.fromDeviceValue, QStringLiteral("Answer ")) << "trailing blank restored";
    EXPECT_EQ(s.values.cHEX.headerDescription, QStringLiteral("hex ")) << "trailing blank restored";
    EXPECT_EQ(s.values.cHEX.cColor, 65280u);
    EXPECT_EQ(s.hexPacket.header.color, 1u);
    EXPECT_EQ(s.hexPacket.errorColor, 2u);
    // Keys the file lacks take their defaults.
    EXPECT_EQ(s.values.cDateTime.headerDescription, QStringLiteral("Date time = "));
    EXPECT_TRUE(s.values.cText.addToHeader);
    EXPECT_EQ(s.hexPacket.data.color, 38144u);
    EXPECT_EQ(s.hexPacket.answerColor, 38144u);

    // Saving keeps the file's comment lines.
    ASSERT_TRUE(s.saveToFile());
    EXPECT_TRUE(readAll(folder() + QStringLiteral("SnifferSettings.ini"))
                    .startsWith("; Written by hand in the layout of the Windows tool's sniffer settings file:\r\n"));
}

TEST_F(SnifferTest, SettingsFileOnlyForTheIniFormat)
{
    s.setSettingsFolder(folder());
    // Neither TXT nor CSV saves or loads the settings file, and neither creates it.
    for (auto format : {TSnifferFileFormats::snif_TXT, TSnifferFileFormats::snif_CSV}) {
        s.setFileFormat(format);
        EXPECT_FALSE(s.saveToFile());
        EXPECT_FALSE(s.loadFromFile());
    }
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("SnifferSettings.ini")));

    s.setFileFormat(TSnifferFileFormats::snif_INI);
    // With INI and no file present, the load succeeds. The cHEX colour becomes 38144, not the
    // 1572747 set by initSniffer in SetUp, so the load applies its own defaults.
    EXPECT_TRUE(s.loadFromFile()) << "a missing file gives the defaults";
    EXPECT_EQ(s.values.cHEX.cColor, 38144u);
}

TEST_F(SnifferTest, SaveToAnUnwritableFolderFails)
{
    s.setSettingsFolder(folder());
    // The folder is removed after being set, and the save fails rather than creating it again.
    ASSERT_TRUE(QDir(dir.path()).removeRecursively());
    EXPECT_FALSE(s.saveToFile());
}

TEST(SnifferDefaults, NewAndInitialised)
{
    TSniffer fresh;
    EXPECT_FALSE(fresh.Active());
    EXPECT_EQ(fresh.fileFormat(), TSnifferFileFormats::snif_TXT);
    EXPECT_TRUE(fresh.settingsFileName().isEmpty());
    EXPECT_EQ(fresh.values.cHEX.cColor, 0u);

    // initSniffer switches the sniffer off even though it was just made active. It also switches
    // the format to INI, sets the settings file name and fills the colour defaults.
    fresh.setActive(true);
    fresh.initSniffer();
    EXPECT_FALSE(fresh.Active());
    EXPECT_EQ(fresh.fileFormat(), TSnifferFileFormats::snif_INI);
    EXPECT_EQ(fresh.settingsFileName(), QStringLiteral("SnifferSettings.ini"));
    EXPECT_EQ(fresh.values.cHEX.cColor, 1572747u);
    EXPECT_EQ(fresh.myColors.values_cHEXColor, 1572747u);
    EXPECT_EQ(fresh.hexPacket.errorColor, 987135u);

    TSniffer other;
    other.setActive(true);
    // Assign brings over other's Active flag but keeps this sniffer's colours, although other was
    // never initialised.
    fresh.Assign(other);
    EXPECT_TRUE(fresh.Active());
    EXPECT_EQ(fresh.values.cHEX.cColor, 1572747u) << "Assign copies only Active";
}

} // namespace
