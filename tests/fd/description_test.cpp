// Device description, status table and the device component's own state,
// without a line.
#include "fd_test_helpers.h"

#include "transport/TTCPIPConnector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fdtest;

// Checks the parts of a device description that need no connection. In the TLowLevel status table,
// the packet format decides how many status bytes are in use, and descriptions, checking flags and
// states are stored per bit and mirrored into statusBytes. The table also makes an INI round trip
// through a descriptions folder. TDeviceDependent applies country rules to the code page and
// copies itself with Assign. TFiscalDevice is checked for its defaults and setters, its behaviour
// once a sibling component is deleted, set_PacketFormat, and lookups with no commands registered.
TEST(StatusTable, FormatDecidesBytesInUseAndFieldSizes)
{
    TLowLevel ll;
    EXPECT_EQ(ll.ProtocolType(), TPacketFormat::protocol_Type1);
    EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 6);
    EXPECT_EQ(ll.commandSize(), TTargetSize::tsByte);
    EXPECT_FALSE(ll.statusBytes().sBytes().get_ByteInUse(6));
    EXPECT_FALSE(ll.statusBytes().Byte_6().InUse());
    EXPECT_TRUE(ll.statusBytes().Byte_5().InUse());

    ll.setProtocolType(TPacketFormat::protocol_Type2);
    EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 8);
    EXPECT_EQ(ll.dataLengthSize(), TTargetSize::tsWord);
    EXPECT_TRUE(ll.statusBytes().Byte_7().InUse());
    EXPECT_FALSE(ll.statusBytes().sBytes().get_ByteInUse(8));
}

// Descriptions default to "Status bit[byte,bit]". A call without a slot reads slot 1, and
// out-of-range slots such as 5 or -1 read slot 0.
TEST(StatusTable, BitsFlagsAndDescriptions)
{
    TLowLevel ll;
    EXPECT_EQ(ll.get_sBytesDescription(2, 5), "Status bit[2,5]");
    EXPECT_TRUE(ll.get_sBytesBitInUse(7, 7));

    ll.set_sBytesDescription(1, 3, 0, QStringLiteral("zero"));
    ll.set_sBytesDescription(1, 3, 1, QStringLiteral("one"));
    ll.set_sBytesDescription(1, 3, 2, QStringLiteral("two"));
    EXPECT_EQ(ll.get_sBytesDescription(1, 3), "one");
    struct {
        int language;
        const char *text;
    } slots[] = {{0, "zero"}, {1, "one"}, {2, "two"}, {5, "zero"}, {-1, "zero"}};
    for (const auto &s : slots)
        EXPECT_EQ(ll.get_sBytesDescription(1, 3, s.language), s.text) << s.language;
    ll.set_sBytesDescription(1, 3, 7, QStringLiteral("seven"));
    EXPECT_EQ(ll.get_sBytesDescription(1, 3, 0), "seven") << "an unknown slot writes slot 0";

    // Setting all four checking levels at once; clearing one level afterwards leaves the others
    // untouched.
    EXPECT_TRUE(ll.set_sBytesCheckingForAll(4, 6, true));
    for (auto level : {TErrorChecking::ccProduction, TErrorChecking::ccDevelopmentAndTest, TErrorChecking::ccService,
                       TErrorChecking::ccEndUser})
        EXPECT_TRUE(ll.get_sBytesCheckingFor(4, 6, level));
    ll.set_sBytesChecking(4, 6, TErrorChecking::ccService, false);
    EXPECT_FALSE(ll.get_sBytesCheckingFor(4, 6, TErrorChecking::ccService));
    EXPECT_TRUE(ll.get_sBytesCheckingFor(4, 6, TErrorChecking::ccEndUser));

    // The mirror follows states at once, everything else at the next refresh.
    ll.set_sBytesState(0, 1, true);
    // Bit states reach the mirror at once, but the checking flag shows there only after
    // setProtocolType refreshes it.
    EXPECT_TRUE(ll.statusBytes().Byte_0().Bit_1().CurrentState());
    EXPECT_FALSE(ll.statusBytes().Byte(4).Bit(6).Error_ForEndUser());
    ll.setProtocolType(TPacketFormat::protocol_Type2);
    EXPECT_TRUE(ll.statusBytes().Byte(4).Bit(6).Error_ForEndUser());
    EXPECT_EQ(ll.statusBytes().Byte(1).Bit(3).TextDescription(), "one");

    // init_Statuses resets states, checking flags and descriptions to their defaults.
    ll.init_Statuses();
    EXPECT_FALSE(ll.get_sBytesState(0, 1));
    EXPECT_FALSE(ll.get_sBytesCheckingFor(4, 6, TErrorChecking::ccEndUser));
    EXPECT_EQ(ll.statusBytes().Byte(1).Bit(3).TextDescription(), "Status bit[1,3]");
}

TEST(StatusTable, IniFileRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLowLevel ll; // protocol_Type1: bytes 0..5
    // The folder is created and given a trailing slash.
    ll.setDescriptionsFolder(dir.path() + QStringLiteral("/status"));
    EXPECT_EQ(ll.descriptionsFolder(), dir.path() + QStringLiteral("/status/"));
    EXPECT_TRUE(QDir(ll.descriptionsFolder()).exists()) << "created";
    ll.setDescriptionsFolder(QStringLiteral("   "));
    EXPECT_EQ(ll.descriptionsFolder(), dir.path() + QStringLiteral("/status/")) << "blanks change nothing";

    ll.set_sBytesDescription(2, 0, 1, QStringLiteral("# End of paper"));
    ASSERT_TRUE(ll.saveToFile(QStringLiteral("some/where/vr71.txt")));
    const QString path = dir.path() + QStringLiteral("/status/vr71.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the folder is dropped and the extension replaced";
    const QString text = QString::fromUtf8(f.readAll());
    // 48 is 6 bytes in use times 8 bits; each bit writes one Check key and one Description key,
    // and nothing is written for byte 6.
    EXPECT_EQ(text.count(QStringLiteral(".Check=1")), 48);
    EXPECT_EQ(text.count(QStringLiteral(".Description=")), 48);
    EXPECT_TRUE(text.contains(QStringLiteral("Bit[2,0].Description=# End of paper")));
    EXPECT_FALSE(text.contains(QStringLiteral("Bit[6,")));

    TLowLevel loaded;
    loaded.setDescriptionsFolder(ll.descriptionsFolder());
    ASSERT_TRUE(loaded.loadFromFile(QStringLiteral("vr71.ini")));
    // A saved Check=1 comes back as end-user checking only.
    EXPECT_TRUE(loaded.get_sBytesCheckingFor(5, 7, TErrorChecking::ccEndUser));
    EXPECT_FALSE(loaded.get_sBytesCheckingFor(5, 7, TErrorChecking::ccService));
    EXPECT_EQ(loaded.get_sBytesDescription(2, 0, 0), "# End of paper") << "slot 1 saved, loaded into slot 0";

    TLowLevel missing;
    missing.setDescriptionsFolder(ll.descriptionsFolder());
    missing.set_sBytesCheckingForAll(0, 0, true);
    // A missing file still counts as loaded. It resets the checking flags and fills in "Meaning of
    // Bit[byte,bit]" descriptions.
    EXPECT_TRUE(missing.loadFromFile(QStringLiteral("nothing-here")));
    EXPECT_FALSE(missing.get_sBytesCheckingFor(0, 0, TErrorChecking::ccEndUser));
    EXPECT_EQ(missing.get_sBytesDescription(3, 4, 0), "Meaning of Bit[3,4]");

    // With the XML format, both save and load fail, and no INI file is written.
    missing.setFileFormat(TStatusFileFormats::sft_XML);
    EXPECT_FALSE(missing.saveToFile(QStringLiteral("x")));
    EXPECT_FALSE(missing.loadFromFile(QStringLiteral("vr71")));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/status/x.ini")));
}

TEST(DeviceDescription, CountryRulesApplyToTheCodePage)
{
    struct Case {
        TSCountries country;
        quint32 codePage;
        bool custom;
        int customCode;
    } cases[] = {
        {TSCountries::Unknown, 1252, false, 26}, {TSCountries::Bulgaria, 1251, false, 26},
        {TSCountries::Georgia, 1251, true, 16},  {TSCountries::Serbia, 1250, false, 26},
        {TSCountries::Romania, 1250, false, 26},
    };
    // Each case starts from 1250 and custom code 26. Bulgaria and Georgia force 1251, Serbia and
    // Romania force 1250, and Unknown forces 1252. Only Georgia turns on a custom code page, and
    // it sets the code to 16.
    for (const Case &c : cases) {
        TDeviceDependent dd;
        dd.setCodePage(1250);
        dd.setCustomCodePageCode(26);
        dd.setCountry(c.country);
        EXPECT_EQ(dd.Country(), c.country);
        EXPECT_EQ(dd.CodePage(), c.codePage) << int(c.country);
        EXPECT_EQ(dd.CustomCodePage(), c.custom) << int(c.country);
        EXPECT_EQ(dd.CustomCodePageCode(), c.customCode) << int(c.country);
    }
}

TEST(DeviceDescription, AssignCopiesValuesAndAppliesTheCountryLast)
{
    TDeviceDependent src;
    src.setCodePage(1250);
    src.setCountry(TSCountries::Bulgaria); // sets 1251
    src.setCodePage(1250);                 // a stored code page after the country
    src.setDeviceType(TFiscalDeviceType::ElectronicCashRegister);
    src.TransportSupport().setTCPIP(true);
    src.SalesLimitations().setMaxNumberOfRowsPerSale(7);
    src.SalesLimitations().numberOfSignificantDigits().setRowQuantity(3);
    src.LowLevel().setProtocolType(TPacketFormat::protocol_Type2);
    src.LowLevel().setErrorCheckType(TErrorChecking::ccService);
    src.i90().setSpecialParam(QStringLiteral("$"));
    src.i90().setGetAfterConnect(true);

    TDeviceDependent dst;
    dst.Assign(src);
    EXPECT_EQ(dst.CodePage(), 1251u) << "the country's rule runs after the copied code page";
    EXPECT_EQ(dst.DeviceType(), TFiscalDeviceType::ElectronicCashRegister);
    EXPECT_TRUE(dst.TransportSupport().TCPIP());
    EXPECT_EQ(dst.SalesLimitations().maxNumberOfRowsPerSale(), 7);
    // The significant-digit setting is left at its default of 8 in the destination.
    EXPECT_EQ(dst.SalesLimitations().numberOfSignificantDigits().rowQuantity(), 8) << "not part of the copy";
    EXPECT_EQ(dst.LowLevel().ProtocolType(), TPacketFormat::protocol_Type2);
    // Copying the protocol type also refreshes the status table to 8 bytes in use.
    EXPECT_EQ(dst.LowLevel().statusBytes().ByteCountInUse(), 8);
    EXPECT_EQ(dst.LowLevel().errorCheckType(), TErrorChecking::ccService);
    EXPECT_EQ(dst.i90().specialParam(), "$");
    EXPECT_TRUE(dst.i90().getAfterConnect());
}

TEST(DeviceComponent, DefaultsAndSetters)
{
    TFiscalDevice d;
    EXPECT_EQ(d.VersionS(), "1.0.0.0");
    EXPECT_EQ(d.VersionI(), 1);
    EXPECT_EQ(d.repeatCount(), 2);
    EXPECT_TRUE(d.firstCommand());
    EXPECT_FALSE(d.ocoecModeOn());
    EXPECT_EQ(d.seqNumber(), 0x20);
    EXPECT_TRUE(d.delimitersList().isEmpty());
    EXPECT_EQ(d.dd()->CodePage(), 1252u);
    EXPECT_EQ(d.dd()->i90().specialParam(), "#");
    EXPECT_EQ(d.RS232()->parent(), &d);
    EXPECT_EQ(d.dd()->parent(), &d);

    // Bluetooth is not taken: the type becomes ct_Unknown and no connector is active.
    d.setCommunicationType(TCommunicationType::ct_Bluetooth);
    EXPECT_EQ(d.CommunicationType(), TCommunicationType::ct_Unknown);
    EXPECT_EQ(d.activeConnector(), nullptr);
    d.setCommunicationType(TCommunicationType::ct_TCPIP);
    EXPECT_EQ(d.getCommunicationType(), TCommunicationType::ct_TCPIP);
    EXPECT_EQ(d.activeConnector(), static_cast<TFDConnector *>(d.TCPIP()));

    d.setErrorStyle(TErrorStyle::pfStyle);
    // An out-of-range error style is ignored, so the previous pfStyle stays.
    d.setErrorStyle(static_cast<TErrorStyle>(7));
    EXPECT_EQ(d.ErrorStyle(), TErrorStyle::pfStyle);
}

TEST(DeviceComponent, MissingSiblingsStopEveryOperation)
{
    ensureCoreApplication();
    TFiscalDevice d;
    RecordingDialogs dialogs;
    d.setDialogs(&dialogs);
    auto *errors = new TErrContainer;
    auto *misc = new TFDMisc;
    d.setErrContainer(errors);
    d.setMisc(misc);
    // With both siblings assigned, the component check reports 0.
    EXPECT_EQ(d.check_Components(), 0);

    delete misc; // the reference is cleared
    EXPECT_EQ(d.Misc(), nullptr);
    // Without the misc component, customCommand fails, stores -33016 and shows one dialog.
    EXPECT_FALSE(d.customCommand(74, QString()));
    EXPECT_EQ(errors->LastErrorCode(), -33016);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(d.text_Output().isEmpty());

    // Once the error container is deleted too, the check reports -33017, and the first dialog
    // shown names the missing container.
    delete errors;
    EXPECT_EQ(d.errContainer(), nullptr);
    dialogs.shown.clear();
    EXPECT_FALSE(d.customCommand(74, QString()));
    EXPECT_EQ(d.check_Components(), -33017);
    ASSERT_FALSE(dialogs.shown.isEmpty());
    EXPECT_EQ(dialogs.shown.first(), "Error container component not assigned. Please assign this component!");
    EXPECT_TRUE(d.firstCommand()) << "nothing was attempted";
}

TEST(DeviceComponent, PacketFormatResetsStatusesAndSetsTheDelimiter)
{
    Rig rig;
    TLowLevel &ll = rig.device.dd()->LowLevel();
    ll.set_sBytesCheckingForAll(0, 0, true);
    // set_PacketFormat resets the status checks, selects the INI file format and replaces the
    // delimiter list with the format's one delimiter.
    ASSERT_TRUE(rig.device.set_PacketFormat(TPacketFormat::protocol_Type1));
    EXPECT_EQ(ll.statusBytes().ByteCountInUse(), 6);
    EXPECT_FALSE(ll.get_sBytesCheckingFor(0, 0, TErrorChecking::ccEndUser));
    EXPECT_EQ(ll.fileFormat(), TStatusFileFormats::sft_INI);
    EXPECT_EQ(rig.device.delimitersList(), QStringList{","});
    ASSERT_TRUE(rig.device.set_PacketFormat(TPacketFormat::protocol_Type2));
    EXPECT_EQ(rig.device.delimitersList(), QStringList{"\t"});
}

TEST(DeviceComponent, LookupsFindNothingWithoutCommandDescriptions)
{
    // With no commands registered, name lookups leave -10526 and number lookups leave -10527, and
    // findAndExecute fails the same way.
    Rig rig;
    EXPECT_EQ(rig.device.find(QStringLiteral("Status")), nullptr);
    EXPECT_EQ(rig.code(), -10526);
    EXPECT_EQ(rig.device.findBy_HumanName_3(QStringLiteral("Status")), nullptr);
    EXPECT_EQ(rig.code(), -10526);
    EXPECT_EQ(rig.device.find(74, 0, 0), nullptr);
    EXPECT_EQ(rig.code(), -10527);
    EXPECT_FALSE(rig.device.findAndExecute(74, 0, 0));
    EXPECT_EQ(rig.code(), -10527);
}
