// The VR-71QN model component configuring a device component.
#include "fd/TDeviceDependent.h"
#include "fd/TDeviceSetup.h"
#include "fd/TFiscalDevice.h"
#include "fd/commands/TCommandsItem.h"
#include "fd/model/TPCR.h"
#include "fd/model/TROPOS.h"
#include "fd/model/TSRB_VR_71QN.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>

// Readable QString values in failure messages.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using enum TErrorChecking;
// The order here fixes the last index of Flags and of Row: production 0, development and test 1,
// service 2, end user 3.
constexpr TErrorChecking kLevels[] = {ccProduction, ccDevelopmentAndTest, ccService, ccEndUser};

// All 8 x 8 x 4 error flags of a device's status table.
using Flags = std::array<std::array<std::array<bool, 4>, 8>, 8>;

// Reads every byte, bit and level flag into one value, so whole tables compare in a single
// EXPECT_EQ. Flags{} is all false.
Flags flagsOf(const TFiscalDevice &device)
{
    Flags f{};
    const TLowLevel &low = device.dd()->LowLevel();
    for (int byte = 0; byte < 8; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            for (int l = 0; l < 4; ++l)
                f[byte][bit][l] = low.get_sBytesCheckingFor(byte, bit, kLevels[l]);
    return f;
}

// The device lives on the heap so DestroyedDeviceIsForgotten can destroy it while the model lives
// on. The model is declared after it, so it is destroyed first.
class ModelComponent : public ::testing::Test {
protected:
    // A device whose design-time values all differ from what the model sets.
    void SetUp() override
    {
        // Every value set here differs from what the model writes, so each check after setFCore
        // shows a value the model changed.
        device = std::make_unique<TFiscalDevice>();
        device->setCommunicationType(TCommunicationType::ct_TCPIP);
        device->setErrorStyle(TErrorStyle::pfStyle);
        device->setModelName("other");
        TDeviceDependent &dd = *device->dd();
        dd.setCountry(TSCountries::Georgia); // code page 1251, custom code page 16
        // Set after the country so it overrides the country's code page of 1251.
        dd.setCodePage(1252);
        dd.setDeviceType(TFiscalDeviceType::FiscalPrinter);
        TLowLevel &low = dd.LowLevel();
        low.setProtocolType(TPacketFormat::protocol_Type1);
        low.setErrorCheckType(ccService);
        // All flags and states start true, so StatusTableGetsTheSecondTextsAndNoErrorFlags can
        // show that configuration clears them.
        for (int byte = 0; byte < 8; ++byte)
            for (int bit = 0; bit < 8; ++bit) {
                low.set_sBytesCheckingForAll(byte, bit, true);
                low.set_sBytesState(byte, bit, true);
            }
        // One stale parameter code and one stale property. The later counts of 132 and 122 show
        // these are replaced, not kept alongside.
        device->add_PCR("000000001", "stale", TVelmar_ItIsType::st_Constant, TMayUseAfter::mua_Open,
                        TRWType::rwt_ReadOnly, TPacValueType::pvt_String, "", -1, -1, "1.0.0");
        device->opos_AddProperties(1, "Stale", "7", "1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly);
    }

    int pcrCount() const { return device->dd()->pcrs().Count(); }
    const TProps &props() const { return device->OPOS()->Props(); }

    std::unique_ptr<TFiscalDevice> device;
    TSRB_VR_71QN model;
};

// With no device, init_fCore returns false and nothing changes: the model name stays "other" and
// the stale code count stays 1 after all four calls.
TEST_F(ModelComponent, EmptyReferenceConfiguresNothing)
{
    model.setFCore(nullptr);
    EXPECT_EQ(model.fCore(), nullptr);
    EXPECT_FALSE(model.init_fCore());
    EXPECT_EQ(device->ModelName(), "other");
    EXPECT_EQ(pcrCount(), 1);
    // The list operations and the flag table do nothing without a device.
    model.add_PCRs();
    model.oposProperties_Add();
    model.set_sByteErrors(0);
    model.clear_PCRs();
    EXPECT_EQ(pcrCount(), 1);
}

TEST_F(ModelComponent, AssigningTheDeviceConfiguresIt)
{
    // Assigning a device configures it at once; no init_fCore call is needed for any of the
    // changed values below.
    model.setFCore(device.get());
    EXPECT_EQ(model.fCore(), device.get());

    EXPECT_EQ(device->CommunicationType(), TCommunicationType::ct_RS232);
    EXPECT_EQ(device->ModelName(), "VR-71QN");
    EXPECT_EQ(device->ErrorStyle(), TErrorStyle::errorCode);
    const TDeviceDependent &dd = *device->dd();
    EXPECT_EQ(dd.Country(), TSCountries::Serbia);
    EXPECT_EQ(dd.CodePage(), 1251u);
    EXPECT_FALSE(dd.CustomCodePage());
    EXPECT_EQ(dd.CustomCodePageCode(), 26);
    EXPECT_EQ(dd.DeviceType(), TFiscalDeviceType::ElectronicCashRegister);
    const TLowLevel &low = dd.LowLevel();
    EXPECT_EQ(low.ProtocolType(), TPacketFormat::protocol_Type2);
    EXPECT_EQ(low.statusBytes().ByteCountInUse(), 8);
    EXPECT_EQ(low.commandSize(), TTargetSize::tsWord);
    EXPECT_EQ(low.dataLengthSize(), TTargetSize::tsWord);
    EXPECT_EQ(low.errorCheckType(), ccEndUser);
}

TEST_F(ModelComponent, StatusTableGetsTheSecondTextsAndNoErrorFlags)
{
    // The comma expression calls setFCore and then asserts that fCore is non-null before anything
    // is read.
    ASSERT_TRUE((model.setFCore(device.get()), model.fCore()));
    const TLowLevel &low = device->dd()->LowLevel();
    struct Spot {
        int byte, bit;
        const char16_t *text;
    };
    // Each description goes to slot 1 of its bit. The two-argument get_sBytesDescription returns
    // that text, while slot 0, checked below, keeps its default.
    const Spot spots[] = {
        {0, 6, u"Capac deschis."},
        {0, 7, u"Permanent 1."},
        {1, 0, u"# depasire de memorie in timpul executiei."},
        {2, 2, u"JE plin."},
        {3, 3, u"Permanent 0."},
        {4, 5,
         u"Afisare asociata pentru erorile marcate cu \u2018*\u2019 la octetii 4 "
         u"si 5."},
        {5, 1, u"MF formatata."},
        {6, 7, u"Always 1"},
        {7, 2, u"Always 0"},
        {7, 0, u"Always 0."},
    };
    for (const auto &s : spots) {
        // fromUtf16 keeps the curly quotes in the byte 4 text exactly.
        const QString text = QString::fromUtf16(s.text);
        EXPECT_EQ(low.get_sBytesDescription(s.byte, s.bit), text) << s.byte << "." << s.bit;
        // The published mirror shows the same text.
        EXPECT_EQ(low.statusBytes().Byte(s.byte).Bit(s.bit).TextDescription(), text) << s.byte << "." << s.bit;
    }
    // Slot 0 keeps what it had: only slot 1 is written.
    EXPECT_EQ(low.get_sBytesDescription(0, 6, 0), "Status bit[0,6]");

    // Configuration clears SetUp's all-true flags, states and in-use marks: every one of the 8×8
    // positions reads false.
    EXPECT_EQ(flagsOf(*device), Flags{}) << "no bit counts as a device error until set_sByteErrors";
    for (int byte = 0; byte < 8; ++byte)
        for (int bit = 0; bit < 8; ++bit) {
            EXPECT_FALSE(low.get_sBytesState(byte, bit)) << byte << "." << bit;
            EXPECT_FALSE(low.get_sBytesBitInUse(byte, bit)) << byte << "." << bit;
        }
}

TEST_F(ModelComponent, ParameterCodesReplaceTheOldOnes)
{
    model.setFCore(device.get());
    const TPCR &pcrs = device->dd()->pcrs();
    // The 132 items replace the single stale one. The sampled indexes check the code text, the
    // parsed integer and the name. They all share one set of attributes and report the device
    // itself as owner.
    ASSERT_EQ(pcrs.Count(), 132);
    struct Spot {
        int index;
        const char *code;
        int codeInt;
        const char *name;
    };
    const Spot spots[] = {
        {0, "000010001", 10001, "last_ErrorCode"},
        {5, "000021003", 21003, "eSBit_Command_InvalidCode"},
        {60, "000052003", 52003, "sdn_Sum_InOut"},
        {113, "000073901", 73901, "nre_Service_EIK"},
        {115, "000810001", 810001, "rs232_ComPort_FiscalDevice"},
        {131, "000092003", 92003, "logValue_FileName"},
    };
    for (const auto &s : spots) {
        const TPCRItem &p = *pcrs.GetItem(s.index);
        EXPECT_EQ(p.CodeTxt(), s.code);
        EXPECT_EQ(p.CodeInt(), s.codeInt);
        EXPECT_EQ(p.Name(), s.name);
        EXPECT_EQ(p.Version(), "1.0.0");
        EXPECT_EQ(p.SourceIndex_1(), -1);
        EXPECT_EQ(p.SourceIndex_2(), -1);
        EXPECT_EQ(p.Value(), "");
        EXPECT_EQ(p.ValueType(), TPacValueType::pvt_String);
        EXPECT_EQ(p.rwType(), TRWType::rwt_ReadOnly);
        EXPECT_EQ(p.MayUseAfter(), TMayUseAfter::mua_OpenClaimEnable);
        EXPECT_EQ(p.ItIs(), TVelmar_ItIsType::st_Constant);
        EXPECT_EQ(p.ValueForTrue(), "1");
        EXPECT_EQ(p.Owner(), device.get());
    }
}

TEST_F(ModelComponent, OposPropertiesReplaceTheOldOnes)
{
    model.setFCore(device.get());
    // 78 + 32 + 12 = 122 properties replace the stale "Stale". Item 18 reading true shows that
    // values are written, not just names.
    EXPECT_EQ(props().bValues().Count(), 78);
    EXPECT_EQ(props().iValues().Count(), 32);
    EXPECT_EQ(props().sValues().Count(), 12);
    EXPECT_EQ(props().bValues().GetItem(0)->Name(), "AutoDisable");
    EXPECT_EQ(props().iValues().GetItem(0)->Name(), "DataCount");
    EXPECT_EQ(props().sValues().GetItem(11)->Name(), "ReservedWord");
    EXPECT_TRUE(props().bValues().GetItem(18)->Value()); // CapCompareFirmwareVersion
}

// Running init_fCore and setFCore again rebuilds instead of appending: the counts stay at 132, 78,
// 32 and 12.
TEST_F(ModelComponent, RunningInitTwiceKeepsTheCounts)
{
    model.setFCore(device.get());
    ASSERT_TRUE(model.init_fCore());
    model.setFCore(device.get()); // assigning the same device configures it again
    EXPECT_EQ(pcrCount(), 132);
    EXPECT_EQ(props().bValues().Count(), 78);
    EXPECT_EQ(props().iValues().Count(), 32);
    EXPECT_EQ(props().sValues().Count(), 12);
    EXPECT_EQ(device->dd()->LowLevel().get_sBytesDescription(0, 6), "Capac deschis.");
}

// set_sByteErrors runs for bytes 0 to 7 in order, and the expected table grows with it. Each call
// must add its byte's rows and keep the earlier ones. For example, after byte 0 the entry for bit
// 6 is {false, true, false, true}. Bytes 3, 5, 6 and 7 have no rows and change nothing.
TEST_F(ModelComponent, ErrorFlagsPerByteFollowTheModelTable)
{
    model.setFCore(device.get());
    // Expected flags: {byte, bit, production, development and test, service, end
    // user}.
    struct Row {
        int byte, bit;
        bool p, d, s, e;
    };
    const Row rows[] = {
        {0, 6, 0, 1, 0, 1}, {0, 5, 0, 1, 0, 1}, {0, 4, 1, 1, 0, 1}, {0, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 1},
        {1, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1}, {2, 2, 0, 0, 0, 1}, {2, 0, 0, 1, 0, 1}, {4, 6, 1, 1, 0, 1},
        {4, 5, 1, 1, 0, 1}, {4, 4, 1, 1, 0, 1}, {4, 0, 1, 1, 0, 1},
    };
    Flags expected{};
    for (int byte = 0; byte < 8; ++byte) {
        for (const auto &r : rows)
            if (r.byte == byte)
                expected[r.byte][r.bit] = {r.p, r.d, r.s, r.e};
        model.set_sByteErrors(byte);
        EXPECT_EQ(flagsOf(*device), expected) << "after set_sByteErrors(" << byte << ")";
    }
    // Bit 2 of byte 2 is an error at the end-user level only.
    const TLowLevel &low = device->dd()->LowLevel();
    EXPECT_TRUE(low.get_sBytesCheckingFor(2, 2, ccEndUser));
    EXPECT_FALSE(low.get_sBytesCheckingFor(2, 2, ccService));
    // The mirror shows the flags.
    EXPECT_TRUE(low.statusBytes().Byte(0).Bit(1).Error_ForService());
}

TEST_F(ModelComponent, SetByteErrorsWritesOnlyTheListedBits)
{
    model.setFCore(device.get());
    TLowLevel &low = device->dd()->LowLevel();
    low.set_sBytesChecking(0, 3, ccProduction, true); // not listed for byte 0
    low.set_sBytesChecking(0, 6, ccProduction,
                           true); // listed: production is off for this bit
    low.set_sBytesChecking(3, 0, ccEndUser, true);
    model.set_sByteErrors(0);
    EXPECT_TRUE(low.get_sBytesCheckingFor(0, 3, ccProduction));
    EXPECT_FALSE(low.get_sBytesCheckingFor(0, 6, ccProduction));

    const Flags before = flagsOf(*device);
    for (int byte : {3, 5, 6, 7, 8, -1})
        model.set_sByteErrors(byte);
    EXPECT_EQ(flagsOf(*device), before);
}

// Destroying the device clears the model's reference, so init_fCore then returns false.
TEST_F(ModelComponent, DestroyedDeviceIsForgotten)
{
    model.setFCore(device.get());
    device.reset();
    EXPECT_EQ(model.fCore(), nullptr);
    EXPECT_FALSE(model.init_fCore());
    model.set_sByteErrors(0); // nothing to write to, and no crash
}

// A notification for another device changes nothing. For the linked device it clears the reference
// and that device's command list, but its 132 parameter codes remain.
TEST_F(ModelComponent, RemovalNotificationForgetsOnlyTheLinkedDevice)
{
    TFiscalDevice other;
    model.setFCore(device.get());
    ASSERT_TRUE(device->add_DDCommand(107, 0, 0));
    ASSERT_TRUE(other.add_DDCommand(107, 0, 0));
    model.removeNotification(&other);
    EXPECT_EQ(model.fCore(), device.get());
    EXPECT_EQ(other.dd()->cmds()->Count(), 1);
    EXPECT_EQ(device->dd()->cmds()->Count(), 1);

    model.removeNotification(device.get());
    EXPECT_EQ(model.fCore(), nullptr);
    EXPECT_EQ(device->dd()->cmds()->Count(), 0) << "its command descriptions are cleared";
    EXPECT_EQ(pcrCount(), 132) << "the rest of its description stays";
}

// After switching, destroying the first device leaves the reference to the second, which was
// configured when it was assigned.
TEST_F(ModelComponent, SwitchingDevicesWatchesOnlyTheNewOne)
{
    auto second = std::make_unique<TFiscalDevice>();
    model.setFCore(device.get());
    model.setFCore(second.get());
    device.reset();
    EXPECT_EQ(model.fCore(), second.get());
    EXPECT_EQ(second->ModelName(), "VR-71QN");
}

// The device-level call follows the same value rule as addProperty: "0" goes to the int
// collection, "TRUE" to the bool collection as true, and "" to the text collection. Items report
// the OPOS object as owner, and clearing the properties empties all three collections.
TEST(DeviceOposOperations, ValueTextPicksTheCollection)
{
    TFiscalDevice device;
    const TProps &p = device.OPOS()->Props();
    EXPECT_TRUE(device.opos_AddProperties(1, "OutputID", "0", "1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly));
    EXPECT_TRUE(device.opos_AddProperties(1, "Claimed", "TRUE", "1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly));
    EXPECT_TRUE(device.opos_AddProperties(1, "ErrorString", "", "1.3", TMayUseAfter::mua_Open, TRWType::rwt_ReadOnly));
    ASSERT_EQ(p.iValues().Count(), 1);
    ASSERT_EQ(p.bValues().Count(), 1);
    ASSERT_EQ(p.sValues().Count(), 1);
    EXPECT_EQ(p.iValues().GetItem(0)->Value(), 0);
    EXPECT_TRUE(p.bValues().GetItem(0)->Value());
    EXPECT_EQ(p.sValues().GetItem(0)->Name(), "ErrorString");
    EXPECT_EQ(p.iValues().GetItem(0)->Owner(), device.OPOS());
    device.oposProperties_Clear();
    EXPECT_EQ(p.Count(), 0);
}

// Every program sets the device up in one place; the model component comes with it.
TEST(DesignSettings, LinkTheModelComponentOnce)
{
    TErrContainer errors;
    TFDMisc misc;
    TFiscalDevice device;
    // Two rounds show that applying the design settings again leaves one linked model child, with
    // counts of 132 and 122, not doubled.
    for (int round = 0; round < 2; ++round) {
        fdsetup::applyDesignSettings(device, &errors, &misc);
        const auto models = device.findChildren<TSRB_VR_71QN *>();
        ASSERT_EQ(models.size(), 1) << "round " << round;
        EXPECT_EQ(models.first()->fCore(), &device);
        EXPECT_EQ(device.dd()->pcrs().Count(), 132);
        EXPECT_EQ(device.OPOS()->Props().Count(), 122);
        EXPECT_EQ(device.dd()->LowLevel().get_sBytesDescription(0, 6), "Capac deschis.");
        EXPECT_EQ(device.dd()->CodePage(), 1251u);
        EXPECT_EQ(device.ModelName(), "VR-71QN");
    }
}

} // namespace
