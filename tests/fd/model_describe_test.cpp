// The plain-text listing of a device description after the VR-71QN model set it up.
#include "fd/TFiscalDevice.h"
#include "fd/model/DeviceDescription.h"
#include "fd/model/TSRB_VR_71QN.h"

#include <gtest/gtest.h>

#include <QTextStream>

namespace {

// Builds a fresh device, lets the VR-71QN model set it up through setFCore, and returns
// writeDescription's text; an empty section list asks for every section.
QString describe(const QStringList &sections = {})
{
    // Declared before model, device is destroyed after it, so the address model received stays
    // valid for model's whole lifetime.
    TFiscalDevice device;
    TSRB_VR_71QN model;
    model.setFCore(&device);
    QString text;
    QTextStream out(&text);
    devicedescription::writeDescription(out, device, sections);
    return text;
}

// Whole lines from each section are found by substring, so the column padding, the quoting of
// values and the trailing newlines are all part of what is checked.
TEST(DeviceDescriptionListing, ShowsEverySectionOfTheModel)
{
    const QString text = describe();
    const char16_t *const lines[] = {
        u"Model name:         VR-71QN\n",
        u"Country:            Serbia\n",
        u"Code page:          1251\n",
        u"Custom code page:   no (code 26)\n",
        u"Device type:        ElectronicCashRegister\n",
        u"Packet format:      protocol_Type2 (8 status bytes, command field tsWord, length field tsWord)\n",
        u"Error checking:     ccEndUser\n",
        u"  0.6  unused  ----  Capac deschis.\n",
        u"  4.5  unused  ----  Afisare asociata pentru erorile marcate cu \u2018*\u2019 la octetii 4 si 5.\n",
        u"  7.0  unused  ----  Always 0.\n",
        u"Parameter codes (132):\n",
        u"  000010001  last_ErrorCode  st_Constant, rwt_ReadOnly, mua_OpenClaimEnable, pvt_String, value \"\", "
        u"true \"1\", version 1.0.0\n",
        u"  000810001  rs232_ComPort_FiscalDevice  ",
        u"OPOS properties (122, mirror version 1.0.0.0):\n",
        u"  Boolean (78):\n    AutoDisable = False  (rwt_ReadWrite, mua_NotSupported, version 1.3, code 1)\n",
        u"    CapCompareFirmwareVersion = True  (rwt_ReadOnly, mua_Open, version 1.9, code 1)\n",
        u"  Integer (32):\n    DataCount = 0  (rwt_ReadOnly, mua_NotSupported, version 1.3, code 1)\n",
        u"  Text (12):\n    CheckHealthText = \"\"  (rwt_ReadOnly, mua_Open, version 1.3, code 1)\n",
    };
    for (const char16_t *line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf16(line))) << QString::fromUtf16(line).toStdString();
    // Status bits are listed from bit 7 down to bit 0 of every one of the 8 bytes.
    EXPECT_LT(text.indexOf(QLatin1String("  0.7 ")), text.indexOf(QLatin1String("  0.0 ")));
    EXPECT_TRUE(text.contains(QLatin1String("  7.7 ")));
    EXPECT_FALSE(text.contains(QLatin1String("  8.0 ")));
}

// "pcr" alone gives the header line plus one line per code: 1 + 132 = 133 newlines, and no line
// from any other section.
TEST(DeviceDescriptionListing, ChosenSectionsOnly)
{
    const QString pcr = describe({QStringLiteral("pcr")});
    EXPECT_TRUE(pcr.startsWith(QLatin1String("Parameter codes (132):\n")));
    EXPECT_EQ(pcr.count(QLatin1Char('\n')), 133);
    EXPECT_FALSE(pcr.contains(QLatin1String("Model name:")));
    EXPECT_FALSE(pcr.contains(QLatin1String("OPOS properties")));

    // Sections combine: asking for "general" and "opos" leaves the status bits out.
    const QString two = describe({QStringLiteral("general"), QStringLiteral("opos")});
    EXPECT_TRUE(two.contains(QLatin1String("Model name:")));
    EXPECT_TRUE(two.contains(QLatin1String("OPOS properties")));
    EXPECT_FALSE(two.contains(QLatin1String("Status bits")));
}

} // namespace
