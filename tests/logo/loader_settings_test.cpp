// The loader's settings file: defaults, what is written and in which order,
// reading back, the forgiving matches and the failures.
#include "LoaderRig.h"

#include "transport/TSniffer.h"
#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace logotest;

namespace {

// Reads the saved settings file as UTF-8 and strips every carriage return, so the comparisons
// below can use "\n" line ends whether the file was written with LF or CRLF.
QString settingsText(LoaderRig &rig)
{
    return QString::fromUtf8(LoaderRig::readFile(rig.loader.settingsFilePath())).remove(QLatin1Char('\r'));
}

// Assumes the loader's settings folder is still the rig's "Settings" subfolder with the file name
// settings.ini; a test that moves the folder would write this text where the loader never looks.
void writeSettings(LoaderRig &rig, const QString &text)
{
    // Creates the folder first so the write below has a directory to land in.
    QDir().mkpath(rig.loader.Settings().Folder());
    rig.writeFile(QStringLiteral("Settings/settings.ini"), text.toUtf8());
}

// With no settings file, loading still returns 0 and overwrites what was set beforehand: the
// pfStyle and TCPIP set below come back as errorCode and RS232, so every key takes its read
// default.
TEST(LoaderSettings, WithoutAFileEveryDefaultApplies)
{
    LoaderRig rig;
    // Set to values other than the defaults, so the checks below show that loading replaced them.
    rig.device.setErrorStyle(TErrorStyle::pfStyle);
    rig.device.setCommunicationType(TCommunicationType::ct_TCPIP);
    ASSERT_EQ(rig.loader.settings_Load_FromFile(), 0);
    EXPECT_EQ(rig.device.dd()->LowLevel().ProtocolType(), TPacketFormat::protocol_Type1);
    EXPECT_EQ(rig.loader.ProtocolNumber(), 1);
    EXPECT_EQ(rig.device.dd()->CodePage(), 1251u);
    // The read default for the send delimiter is ",", while a fresh loader starts with "\t" (see
    // the next test).
    EXPECT_EQ(rig.loader.Delimiter().Send(), QStringLiteral(","));
    EXPECT_EQ(rig.loader.Delimiter().Recieve(), QStringLiteral("\t"));
    EXPECT_EQ(rig.device.ErrorStyle(), TErrorStyle::errorCode);
    EXPECT_EQ(rig.loader.cmd_Upload(), 202);
    EXPECT_EQ(rig.loader.cmd_Download(), 121);
    EXPECT_EQ(rig.device.CommunicationType(), TCommunicationType::ct_RS232);
    EXPECT_EQ(rig.loader.CommunicationTypeText(), QStringLiteral("RS232"));
    EXPECT_EQ(rig.device.RS232()->port(), 1);
    EXPECT_EQ(rig.device.RS232()->baudRate(), 115200);
    EXPECT_EQ(rig.device.TCPIP()->port(), 3999);
    EXPECT_EQ(rig.device.TCPIP()->Address(), QStringLiteral("192.168.0.1"));
    EXPECT_EQ(rig.loader.Folders().LoadFrom(), QStringLiteral("./NewLogo"));
    EXPECT_EQ(rig.loader.Folders().SaveTo(), QStringLiteral("./DeviceLogo"));
    // Read defaults of the events switches differ from the initial values.
    EXPECT_TRUE(rig.loader.Events().ActiveSniffer());
    EXPECT_TRUE(rig.loader.Events().ActivePorgress());
    EXPECT_TRUE(rig.loader.Events().ActiveProcessMessages());
    EXPECT_EQ(rig.loader.Events().PorgressStep(), 100);
}

// Checks a freshly built loader without a rig: the starting values of the delimiter, settings,
// events and folder records, which differ in places from the read defaults above.
TEST(LoaderSettings, InitialValuesOfTheRecords)
{
    TLoaderLogo loader;
    EXPECT_EQ(loader.Delimiter().Send(), QStringLiteral("\t"));
    EXPECT_EQ(loader.Delimiter().Recieve(), QStringLiteral("\t"));
    EXPECT_EQ(loader.Settings().Folder(), QStringLiteral("./Settings"));
    EXPECT_EQ(loader.Settings().FileName(), QStringLiteral("settings.ini"));
    // Sniffer and progress start off, though the read defaults switch them on.
    EXPECT_FALSE(loader.Events().ActiveSniffer());
    EXPECT_FALSE(loader.Events().ActivePorgress());
    EXPECT_TRUE(loader.Events().ActiveProcessMessages());
    EXPECT_EQ(loader.Events().PorgressStep(), 100);
    EXPECT_TRUE(loader.Folders().LoadFrom().isEmpty());
    EXPECT_EQ(loader.cmd_Upload(), 202);
    EXPECT_EQ(loader.cmd_Download(), 121);
    EXPECT_FALSE(loader.StopThis());
    EXPECT_EQ(loader.Settings().Other().Top(), 0);

    // Assign copies values; the settings record only its folder and file name.
    TLoaderLogo other;
    other.Settings().setFolder(QStringLiteral("/x"));
    other.Settings().Other().setTop(7);
    // The settings Assign copies only folder and file name, so the Top of 7 set on the other
    // record is not carried over and stays 0.
    loader.Settings().Assign(other.Settings());
    EXPECT_EQ(loader.Settings().Folder(), QStringLiteral("/x"));
    EXPECT_EQ(loader.Settings().Other().Top(), 0);
    other.Events().setPorgressStep(3);
    loader.Events().Assign(other.Events());
    EXPECT_EQ(loader.Events().PorgressStep(), 3);
}

// Saving writes the DeviceDepended keys first, then the Program keys, in a fixed order. A tab
// delimiter is written as "[TAB]", the COM port as "COM " plus its number, switches as 1 or 0, and
// an unset save folder as an empty value. ProtocolType=2 and CodePage=1251 come from the rig's
// device as it is built, since this test does not set them.
TEST(LoaderSettings, WrittenFileHasBothSectionsInOrder)
{
    LoaderRig rig;
    rig.device.RS232()->setPort(7);
    rig.device.RS232()->setBaudRate(9600);
    rig.device.TCPIP()->setPort(4000);
    rig.device.TCPIP()->setAddress(QStringLiteral("10.0.0.5"));
    rig.loader.Delimiter().setSend(QStringLiteral(";"));
    rig.loader.Folders().setLoadFrom(QStringLiteral("./in"));
    rig.loader.Events().setActiveSniffer(true);
    ASSERT_EQ(rig.loader.settings_Save_ToFile(), 0);
    // Saving turns the settings folder into a path under the rig's directory that ends in a slash.
    EXPECT_EQ(rig.loader.Settings().Folder(), rig.dir.filePath(QStringLiteral("Settings/")));
    // Compared as std::string so that gtest prints both texts in full when they differ.
    EXPECT_EQ(settingsText(rig).toStdString(), QStringLiteral("[DeviceDepended]\n"
                                                              "ProtocolType=2\n"
                                                              "CodePage=1251\n"
                                                              "UploadCommand=202\n"
                                                              "DownloadCommand=121\n"
                                                              "SendDelimiter=;\n"
                                                              "RecieveDelimiter=[TAB]\n"
                                                              "ErrorStyle=errorCode\n"
                                                              "[Program]\n"
                                                              "CommunicationType=RS232\n"
                                                              "COMPort=COM 7\n"
                                                              "BaudRate=9600\n"
                                                              "Port=4000\n"
                                                              "IPAddress=10.0.0.5\n"
                                                              "defaultLoadFolder=./in\n"
                                                              "defaultSaveFolder=\n"
                                                              "EventsSettings.ActiveSniffer=1\n"
                                                              "EventsSettings.ActivePorgress=0\n"
                                                              "EventsSettings.ActiveProcessMessages=1\n"
                                                              "EventsSettings.PorgressStep=100\n")
                                                   .toStdString());
}

// Writes nearly every value from rig a and reads them into rig b, which shares only a's settings
// folder.
TEST(LoaderSettings, RoundTripRestoresEveryValue)
{
    LoaderRig a;
    a.device.setErrorStyle(TErrorStyle::pfStyle);
    a.device.setCommunicationType(TCommunicationType::ct_TCPIP);
    a.device.dd()->setCodePage(1250);
    a.device.RS232()->setPort(12);
    a.device.RS232()->setBaudRate(19200);
    a.device.TCPIP()->setPort(5001);
    a.device.TCPIP()->setAddress(QStringLiteral("127.0.0.1"));
    a.loader.setcmd_Upload(300);
    a.loader.setcmd_Download(301);
    a.loader.Delimiter().setRecieve(QStringLiteral("|"));
    a.loader.Folders().setSaveTo(QStringLiteral("./out"));
    a.loader.Events().setActivePorgress(true);
    a.loader.Events().setActiveProcessMessages(false);
    a.loader.Events().setPorgressStep(5);
    ASSERT_EQ(a.loader.settings_Save_ToFile(), 0);

    LoaderRig b;
    // Uses a's folder as it stands after saving, which is already resolved under a's directory.
    b.loader.Settings().setFolder(a.loader.Settings().Folder());
    ASSERT_EQ(b.loader.settings_Load_FromFile(), 0);
    EXPECT_EQ(b.device.dd()->LowLevel().ProtocolType(), TPacketFormat::protocol_Type2);
    EXPECT_EQ(b.device.ErrorStyle(), TErrorStyle::pfStyle);
    EXPECT_EQ(b.device.CommunicationType(), TCommunicationType::ct_TCPIP);
    EXPECT_EQ(b.device.dd()->CodePage(), 1250u);
    EXPECT_EQ(b.device.RS232()->port(), 12);
    EXPECT_EQ(b.device.RS232()->baudRate(), 19200);
    EXPECT_EQ(b.device.TCPIP()->port(), 5001);
    EXPECT_EQ(b.device.TCPIP()->Address(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(b.loader.cmd_Upload(), 300);
    EXPECT_EQ(b.loader.cmd_Download(), 301);
    // A's send delimiter was the starting "\t"; it was written as "[TAB]" and read back as a tab.
    EXPECT_EQ(b.loader.Delimiter().Send(), QStringLiteral("\t"));
    EXPECT_EQ(b.loader.Delimiter().Recieve(), QStringLiteral("|"));
    EXPECT_EQ(b.loader.Folders().SaveTo(), QStringLiteral("./out"));
    // The empty defaultLoadFolder in the file reads back empty, not as the read default
    // "./NewLogo".
    EXPECT_EQ(b.loader.Folders().LoadFrom(), QString());
    // The file holds 0 here, so the read default of true does not apply.
    EXPECT_FALSE(b.loader.Events().ActiveSniffer());
    EXPECT_TRUE(b.loader.Events().ActivePorgress());
    EXPECT_FALSE(b.loader.Events().ActiveProcessMessages());
    EXPECT_EQ(b.loader.Events().PorgressStep(), 5);
}

// Loading tolerates odd input. ProtocolType 7 is kept as the protocol number but selects
// protocol_Type2. "[TAB]" and an empty value both give a tab. ErrorStyle and CommunicationType
// match without regard to case. A non-numeric UploadCommand falls back to 202. "COM 9" yields port
// 9.
TEST(LoaderSettings, ForgivingValues)
{
    LoaderRig rig;
    writeSettings(rig, QStringLiteral("[DeviceDepended]\nProtocolType=7\nSendDelimiter=[TAB]\nRecieveDelimiter=\n"
                                      "ErrorStyle=PFSTYLE\nUploadCommand=abc\nUnknownKey=1\n"
                                      "[Program]\nCommunicationType=tcpip\nCOMPort=COM 9\n"));
    ASSERT_EQ(rig.loader.settings_Load_FromFile(), 0);
    EXPECT_EQ(rig.loader.ProtocolNumber(), 7);
    EXPECT_EQ(rig.device.dd()->LowLevel().ProtocolType(), TPacketFormat::protocol_Type2);
    EXPECT_EQ(rig.loader.Delimiter().Send(), QStringLiteral("\t"));
    EXPECT_EQ(rig.loader.Delimiter().Recieve(), QStringLiteral("\t"));
    EXPECT_EQ(rig.device.ErrorStyle(), TErrorStyle::pfStyle);
    EXPECT_EQ(rig.loader.cmd_Upload(), 202); // unreadable number: the default
    EXPECT_EQ(rig.device.CommunicationType(), TCommunicationType::ct_TCPIP);
    // The text is kept exactly as the file spelled it; only the enum value is normalised.
    EXPECT_EQ(rig.loader.CommunicationTypeText(), QStringLiteral("tcpip"));
    EXPECT_EQ(rig.device.RS232()->port(), 9);

    // Saving then writes the canonical spellings (2, [TAB], pfStyle, TCPIP) and keeps keys the
    // loader does not know.
    ASSERT_EQ(rig.loader.settings_Save_ToFile(), 0);
    const QString text = settingsText(rig);
    EXPECT_TRUE(text.contains(QStringLiteral("ProtocolType=2\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("SendDelimiter=[TAB]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("ErrorStyle=pfStyle\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("CommunicationType=TCPIP\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("UnknownKey=1\n"))); // other keys stay
}

// A value out of range ends loading with -1. Keys before it are already applied, and later keys
// are not reached, so the event switches keep their starting values and not the read defaults.
TEST(LoaderSettings, ValuesOutOfRangeStopReading)
{
    struct Case {
        const char *text;
        bool protocolApplied; // the first key was applied before the error
    };
    const Case cases[] = {
        {"[DeviceDepended]\nProtocolType=2\nCodePage=-5\n", true},
        {"[DeviceDepended]\nProtocolType=2\n[Program]\nPort=70000\n", true},
    };
    for (const auto &c : cases) {
        LoaderRig rig;
        // Starts from protocol_Type1, so finding protocol_Type2 afterwards shows that the file's
        // first key was applied.
        rig.device.dd()->LowLevel().setProtocolType(TPacketFormat::protocol_Type1);
        writeSettings(rig, QString::fromLatin1(c.text));
        EXPECT_EQ(rig.loader.settings_Load_FromFile(), -1) << c.text;
        EXPECT_EQ(rig.device.dd()->LowLevel().ProtocolType() == TPacketFormat::protocol_Type2, c.protocolApplied);
        EXPECT_EQ(rig.loader.Events().PorgressStep(), 100);
        EXPECT_FALSE(rig.loader.Events().ActivePorgress()); // not reached
    }
}

// The settings folder lies under a regular file, so it cannot be created. Load, save and init all
// return -1, and nothing is applied: the protocol type stays the rig's protocol_Type2 and the send
// delimiter keeps its starting tab, not the read default ",".
TEST(LoaderSettings, FolderThatCannotBeCreated)
{
    LoaderRig rig;
    const QString blocker = rig.writeFile(QStringLiteral("file"), "x");
    rig.loader.Settings().setFolder(blocker + QStringLiteral("/Settings"));
    EXPECT_EQ(rig.loader.settings_Load_FromFile(), -1);
    EXPECT_EQ(rig.loader.settings_Save_ToFile(), -1);
    EXPECT_EQ(rig.loader.init_FiscalDevice(), -1);
    EXPECT_EQ(rig.device.dd()->LowLevel().ProtocolType(), TPacketFormat::protocol_Type2);
    EXPECT_EQ(rig.loader.Delimiter().Send(), QStringLiteral("\t"));
}

// When the settings path is a symbolic link to another file, saving returns -1, leaves the
// target's contents as they were and leaves the link in place.
TEST(LoaderSettings, NoFolderOrAPlantedLinkWritesNothing)
{
    LoaderRig rig;
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.ini"));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Mine]\nkey=value\n");
    f.close();
    ASSERT_TRUE(QDir().mkpath(rig.loader.Settings().Folder()));
    ASSERT_TRUE(QFile::link(victim, rig.loader.settingsFilePath()));
    EXPECT_EQ(rig.loader.settings_Save_ToFile(), -1);
    EXPECT_EQ(LoaderRig::readFile(victim), QByteArray("[Mine]\nkey=value\n"));
    EXPECT_TRUE(QFileInfo(rig.loader.settingsFilePath()).isSymLink());

    // Without a folder the file is not written to the current folder either.
    const QString current = QDir::currentPath();
    // Switches the working directory to the rig's directory so that a fallback write of
    // settings.ini into the current folder would be found by the check below.
    ASSERT_TRUE(QDir::setCurrent(rig.dir.path()));
    // With an empty folder, saving returns -1 instead of writing to a relative path.
    rig.loader.Settings().setFolder(QString());
    EXPECT_EQ(rig.loader.settings_Save_ToFile(), -1);
    EXPECT_FALSE(QFileInfo::exists(rig.path(QStringLiteral("settings.ini"))));
    // Restores the working directory so that later tests do not run inside this rig's directory.
    QDir::setCurrent(current);
}

// Each run removes one of the device, its utility component or its error container. Load, save and
// init then return -16 and create no settings file.
TEST(LoaderSettings, MissingComponentsGiveMinus16)
{
    for (int missing = 0; missing < 3; ++missing) {
        LoaderRig rig;
        if (missing == 0)
            rig.loader.setFiscalDevice(nullptr);
        else if (missing == 1)
            rig.device.setMisc(nullptr);
        else
            rig.device.setErrContainer(nullptr);
        EXPECT_EQ(rig.loader.settings_Load_FromFile(), -16) << missing;
        EXPECT_EQ(rig.loader.settings_Save_ToFile(), -16) << missing;
        EXPECT_EQ(rig.loader.init_FiscalDevice(), -16) << missing;
        EXPECT_FALSE(QFileInfo::exists(rig.loader.settingsFilePath())) << missing;
    }
}

// Turns both connectors' sniffers and their header counting on first, so the checks after init
// show that it switched them off, while it also read the file's UploadCommand of 250.
TEST(LoaderSettings, InitReadsTheFileAndSwitchesTheSniffersOff)
{
    LoaderRig rig;
    for (TSniffer *s : {rig.device.RS232()->Sniffer(), rig.device.TCPIP()->Sniffer()}) {
        ASSERT_NE(s, nullptr);
        s->setActive(true);
        s->setCalc_Header_ToDevice(true);
        s->setCalc_Header_FromDevice(true);
    }
    writeSettings(rig, QStringLiteral("[DeviceDepended]\nUploadCommand=250\n"));
    ASSERT_EQ(rig.loader.init_FiscalDevice(), 0);
    EXPECT_EQ(rig.loader.cmd_Upload(), 250);
    for (TSniffer *s : {rig.device.RS232()->Sniffer(), rig.device.TCPIP()->Sniffer()}) {
        EXPECT_FALSE(s->Active());
        EXPECT_FALSE(s->calc_Header_ToDevice());
        EXPECT_FALSE(s->calc_Header_FromDevice());
        EXPECT_FALSE(s->saveToFile_isOn());
    }
}

} // namespace
