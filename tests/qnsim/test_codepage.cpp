// The register's code page: Windows-1251 with the ten Serbian Latin letters.
#include "qnsim/SimCodePage.h"

#include <gtest/gtest.h>

using namespace qnsim;

TEST(SimCodePage, ConvertsBothWays)
{
    struct Case {
        const char *bytes; // register bytes in hex
        const char16_t *text;
    } cases[] = {
        {"43DD45", u"CČE"},
        {"C1E5EE", u"Бео"},
        {"DE61626163", u"Šabac"},
        {"80E0EA", u"Ђак"},
        {"DADBDCDDDEFAFBFCFDFE", u"ĐŽĆČŠđžćčš"},
        {"A3BC8A9A8C9C8E9E8F9F", u"ЈјЉљЊњЋћЏџ"},
        {"", u""},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(fromRegister(bytes), text) << c.bytes;
        EXPECT_EQ(toRegister(text), bytes) << c.bytes;
    }
}

TEST(SimCodePage, WindowsLettersOfTheTenPositionsAndUnknownCharacters)
{
    // Ъ and ю keep their Windows-1251 bytes; the register shows its own letters there.
    EXPECT_EQ(toRegister(QString::fromUtf16(u"Ъю")), QByteArray::fromHex("DAFE"));
    EXPECT_EQ(fromRegister(QByteArray::fromHex("DAFE")), QString::fromUtf16(u"Đš"));
    // Characters outside the code page become '?'.
    EXPECT_EQ(toRegister(QString::fromUtf16(u"a€ñ中")), QByteArray("a\x88??"));
    // Plain Windows-1251 for logs.
    EXPECT_EQ(fromCp1251(QByteArray::fromHex("DA")), QString::fromUtf16(u"Ъ"));
}
