/*
 * Tests TFormatSettings, which renders QDateTime values through Delphi-style patterns using
 * configurable separators and named short date and long time formats. It also tests the
 * process-wide instance, the TFormatSettingsGuard that puts it back, and the qn::dec4 helpers.
 * Those helpers parse and format fixed-point decimals held as qint64 values scaled by 10000, with
 * half-to-even rounding.
 */
#include "misc/FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// The afternoon sample has a single-digit day, month, minute, second and millisecond, so padding
// shows. The morning sample has hour 0, which exercises the 12-hour forms.
const QDateTime kAfternoon(QDate(2024, 3, 7), QTime(14, 5, 9, 7));
const QDateTime kMorning(QDate(2009, 11, 23), QTime(0, 30, 0, 120));

} // namespace

// m or mm means month unless it follows an hour token, where it means minutes; n is always
// minutes. Letters ignore case. "/" and ":" print the configured separators. "c" drops the time at
// exactly midnight. am/pm and A/P switch to a 12-hour clock that shows hour 0 as 12. Quoted text
// is literal, and an unclosed quote runs to the end of the pattern.
TEST(FormatSettings, RendersDelphiPatterns)
{
    TFormatSettings fs; // the window's formats: "." "." ":" dd.mm.yyyy hh:mm:ss
    struct Case {
        const char16_t *pattern;
        const QDateTime &dt;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"dd.mm.yyyy", kAfternoon, u"07.03.2024"},
        {u"hh:mm:ss", kAfternoon, u"14:05:09"},
        {u"hh:mm:ss:zzz", kAfternoon, u"14:05:09:007"},
        {u"HH:MM:SS:ZZZ", kAfternoon, u"14:05:09:007"}, // MM after HH is minutes
        {u"yyyy.mm.dd", kAfternoon, u"2024.03.07"},
        {u"d/m/yy", kAfternoon, u"7.3.24"}, // "/" is the date separator
        {u"h:n:s.z", kAfternoon, u"14:5:9.7"},
        {u"mm hh mm", kAfternoon, u"03 14 05"},
        {u"ddd dddd mmm mmmm", kAfternoon, u"Thu Thursday Mar March"},
        {u"ddddd", kAfternoon, u"07.03.2024"},
        {u"c", kAfternoon, u"07.03.2024 14:05:09"},
        {u"c", QDateTime(QDate(2024, 3, 7), QTime(0, 0)), u"07.03.2024"},
        {u"t", kAfternoon, u"14:05:09"},
        {u"h:nn am/pm", kAfternoon, u"2:05 pm"},
        {u"hh:nn A/P", kMorning, u"12:30 A"},
        {u"'day' d \"of\" m", kAfternoon, u"day 7 of 3"},
        {u"'unclosed", kAfternoon, u"unclosed"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fs.formatDateTime(QStringView(c.pattern), c.dt), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.pattern).toStdString();
}

// Setting both separators to '_' changes the "/" in the short date and the ":" in the long time.
// dateTimeToStr joins the two with a blank and, unlike "c", keeps the time at midnight
// ("00_00_00_000"). A short date that names itself renders as empty instead of recursing. An
// invalid QDateTime also gives an empty string.
TEST(FormatSettings, SeparatorsAndNestedFormatsFollowTheSettings)
{
    TFormatSettings fs;
    fs.setDateSeparator(u'_');
    fs.setTimeSeparator(u'_');
    fs.setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    fs.setLongTimeFormat(QStringLiteral("hh:nn:ss:zzz"));
    EXPECT_EQ(fs.dateTimeToStr(kAfternoon), QStringLiteral("2024_03_07 14_05_09_007"));
    EXPECT_EQ(fs.dateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), QStringLiteral("2024_03_07 00_00_00_000"));
    // A format naming itself must not recurse for ever.
    fs.setShortDateFormat(QStringLiteral("ddddd"));
    EXPECT_TRUE(fs.formatDateTime(u"ddddd", kAfternoon).isEmpty());
    EXPECT_TRUE(fs.dateTimeToStr(QDateTime()).isEmpty());
}

// The guard copies the process-wide instance when it is created and writes it back when destroyed,
// including when the scope is left by an exception. The free dateTimeToStr reads that instance, so
// it sees the temporary long time format; "mm" after "hh" there prints minutes.
TEST(FormatSettings, GuardRestoresTheProcessWideSettings)
{
    const TFormatSettings before = TFormatSettings::instance();
    try {
        TFormatSettingsGuard guard;
        TFormatSettings::instance().setLongTimeFormat(QStringLiteral("hh:mm:ss:zzz"));
        TFormatSettings::instance().setDecimalSeparator(u',');
        EXPECT_EQ(dateTimeToStr(kAfternoon), QStringLiteral("07.03.2024 14:05:09:007"));
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(TFormatSettings::instance(), before);
}

// parse returns the text times 10000, so "12.5" gives 125000. Surrounding blanks and a leading
// sign are accepted, and digits may be missing on one side of the point but not on both. A fifth
// or later fractional digit rounds half to even: "0.00005" gives 0, "0.00015" gives 2, "0.000051"
// gives 1. The second argument chooses the decimal separator.
TEST(FixedPoint, ParsesExactDecimals)
{
    struct Case {
        const char16_t *text;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {u"12.5", 125000},
        {u"-0.0001", -1},
        {u" 3 ", 30000},
        {u"+7", 70000},
        {u".5", 5000},
        {u"5.", 50000},
        {u"0.00005", 0}, // half goes to the even neighbour
        {u"0.00015", 2},
        {u"0.000051", 1}, // more than half
        {u"-0.00015", -2},
        {u"922337203685476.0000", 9223372036854760000},
        {u"922337203685477", std::nullopt}, // does not fit
        {u"", std::nullopt},
        {u"-", std::nullopt},
        {u".", std::nullopt},
        {u"1,5", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u"1e3", std::nullopt},
        {u"١٢", std::nullopt}, // non-ASCII digits
    };
    for (const auto &c : cases)
        EXPECT_EQ(qn::dec4::parse(QStringView(c.text)), c.expected) << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(qn::dec4::parse(u"1,5", u','), 15000);
}

// format rounds a scaled value half to even at the given number of places: 10050 at 2 is 1.005 and
// gives "1.00", 10150 gives "1.02", 10250 gives "1.02". A result that rounds to zero loses its
// sign ("-50" gives "0.00"), and a carry can reach the integer part (99995 at 3 gives "10.000").
// More than four places prints four, and negative places print none. round returns the rounded
// value still scaled by 10000.
TEST(FixedPoint, FormatsRoundingHalfToEven)
{
    struct Case {
        qint64 value;
        int places;
        const char *expected;
    };
    const Case cases[] = {
        {10050, 2, "1.00"}, {10150, 2, "1.02"}, {10250, 2, "1.02"},   {10251, 2, "1.03"},   {25000, 0, "2"},
        {35000, 0, "4"},    {-25000, 0, "-2"},  {-10150, 2, "-1.02"}, {-49, 2, "0.00"},     {-50, 2, "0.00"},
        {-51, 2, "-0.01"},  {1, 4, "0.0001"},   {125000, 2, "12.50"}, {99995, 3, "10.000"}, {99950, 2, "10.00"},
        {7, 9, "0.0007"},   {5, -1, "0"},       {15000, 1, "1.5"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qn::dec4::format(c.value, c.places), QString::fromLatin1(c.expected))
            << c.value << " to " << c.places;
    EXPECT_EQ(qn::dec4::format(10150, 2, u','), QStringLiteral("1,02"));
    EXPECT_EQ(qn::dec4::round(10150, 2), 10200);
}
