// The register's code page for names and the answer field extractor.
#include "ArticleTestSupport.h"
#include "app/EcrText.h"

#include <gtest/gtest.h>

using namespace qn::app;

struct EcrCase {
    const char *bytes; // register bytes
    const char16_t *letters;
};

class EcrCodePage : public ::testing::TestWithParam<EcrCase> {};

TEST_P(EcrCodePage, ConvertsBothWays)
{
    const QByteArray bytes(GetParam().bytes);
    const QString letters = QString::fromUtf16(GetParam().letters);
    EXPECT_EQ(ecrToUTF(bytes), letters);
    EXPECT_EQ(UTFtoEcr(letters).toHex(' '), bytes.toHex(' '));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Names, EcrCodePage, ::testing::Values(
    EcrCase{"\x43\xDD\x45", u"CČE"},
    EcrCase{"\xC1\xE5\xEE", u"Бео"},                  // no register letter: plain Windows-1251
    EcrCase{"\xDE\x61\x62\x61\x63", u"Šabac"},
    EcrCase{"\x80\xE0\xEA", u"Ђак"},                  // Cyrillic Serbian letters keep their positions
    EcrCase{"\xDA\xDB\xDC\xDD\xDE\xFA\xFB\xFC\xFD\xFE", u"ĐŽĆČŠđžćčš"},
    EcrCase{"\xD0\xE0\xE4\xEE\xF8 \xDD\xE8\xE1\xE0\xF0", u"Радош Čибар"},
    EcrCase{"", u""}));
// clang-format on

TEST(EcrCodePage, LettersOutsideBothTablesBecomeQuestionMarks)
{
    EXPECT_EQ(UTFtoEcr(QStringLiteral("Šß€")), QByteArray("\xDE?\x88"));
    EXPECT_EQ(UTFtoEcr(QStringLiteral("日本")), QByteArray("??"));
    // The Windows-1251 letters at the reassigned positions go out as those
    // bytes and come back as the register's letters.
    EXPECT_EQ(UTFtoEcr(QStringLiteral("Ъю")), QByteArray("\xDA\xFE"));
    EXPECT_EQ(ecrToUTF(QByteArray("\xDA\xFE")), QStringLiteral("Đš"));
}

TEST(EcrCodePage, ImportNamesArePlainWindows1251)
{
    EXPECT_EQ(importStrToUTF(QByteArray("\xDA\xC1")), QStringLiteral("ЪБ"));
    EXPECT_EQ(importStrToUTF(QByteArray()), QString());
}

TEST(FieldByIndex, SplitsAtTheDelimiter)
{
    const QString answer = QStringLiteral("0\t12\t\tx\t");
    struct {
        quint8 index;
        const char *field;
    } const cases[] = {{0, "0"}, {1, "12"}, {2, ""}, {3, "x"}, {4, ""}, {5, ""}, {255, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(get_FieldByIndex(u'\t', c.index, answer), QLatin1String(c.field)) << int(c.index);
    EXPECT_EQ(get_FieldByIndex(u';', 1, QStringLiteral("a;b")), "b") << "last field without a delimiter after it";
    EXPECT_EQ(get_FieldByIndex(u';', 0, QString()), "");
}
