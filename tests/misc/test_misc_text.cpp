/*
 * Unit tests for the text helpers of TFDMisc: expanding bracketed special symbols into control
 * characters and escape sequences, hex conversions, code-page conversions, padding, matching, and
 * character and decimal-point checks. Most tests are tables of inputs and expected results checked
 * in a loop, with the input added to each failure message. Expected text is built from UTF-16
 * literals through the helper s, so non-Latin letters and embedded control characters are exact.
 */
#include "misc/CodePages.h"
#include "misc/TFDMisc.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Turns a UTF-16 literal into a QString that stops at the first zero. Strings with an embedded
// zero are built with an explicit length instead.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

// Character 27, which [1B] expands to.
const QString kEsc(QChar(27));

} // namespace

// Names in brackets are matched without regard to case. [\hh] gives byte hh only up to 20 hex,
// other three-character names vanish, and longer unknown names stay as they were. [1B...] forms
// write the escape character followed by a letter and a byte.
TEST(MiscSpecialSymbols, BracketedSymbolsAreReplaced)
{
    struct Case {
        QString input;
        QString expected;
    };
    // The byte after the letter takes different forms. In [1B3ff] it becomes the decimal text 255,
    // in [1BI00] a digit, in [1B!08] a raw character, and with U, M and D the letter itself is
    // lower-cased. A missing closing bracket makes the whole result empty.
    const Case cases[] = {
        {s(u"A[TAB]B[cr][LF]"), s(u"A\tB\r\n")},
        {s(u"[ht][\\t][\\n][\\R]"), s(u"\t\t\n\r")},
        {s(u"[New Line]x[line break]"), s(u"\r\nx\r\n")},
        {s(u"x[\\1B]y"), QStringLiteral("x") + kEsc + QStringLiteral("y")},
        {s(u"x[\\00]y"), QString::fromUtf16(u"x\0y", 3)},
        {s(u"x[\\20]y"), s(u"x y")},
        {s(u"x[\\41]y"), s(u"xy")}, // above 32: nothing
        {s(u"x[abc]y"), s(u"xy")},  // other three-character symbols vanish
        {s(u"x[abcd]y"), s(u"xabcdy")},
        {s(u"x[]y"), s(u"xy")},
        {s(u"[1BE01]"), kEsc + s(u"E1")},
        {s(u"[1B!00]"), kEsc + QString::fromUtf16(u"!\0", 2)},
        {s(u"[1B!08]"), kEsc + s(u"!\u0008")},
        {s(u"[1BI00]"), kEsc + s(u"I0")},
        {s(u"[1bi41]"), kEsc + s(u"IA")},
        {s(u"[1Ba00]"), kEsc + s(u"a0")},
        {s(u"[1B 0A]"), kEsc + s(u" 10")},
        {s(u"[1B3ff]"), kEsc + s(u"3255")},
        {s(u"[1BG01][1BU02][1BB03]"), kEsc + s(u"G1") + kEsc + s(u"u2") + kEsc + s(u"B3")},
        {s(u"[1BJ80]"), kEsc + s(u"J\u20AC")}, // a byte as a character of the 8-bit code page
        {s(u"[1BD0A]"), kEsc + s(u"d\n")},
        {s(u"[1B$0102]"), kEsc + s(u"$\u0001\u0002")},
        {s(u"[1B\\4142]"), kEsc + s(u"\\AB")},
        {s(u"[1BM]"), kEsc + s(u"m")},
        {s(u"a\\nb\\Tc\\rd"), s(u"a\nb\tc\rd")}, // written escapes anywhere
        {s(u"plain text"), s(u"plain text")},
        {s(u"x[TAB"), QString()}, // no closing bracket: failure
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::prepare_InputForSpecialSymbols(c.input), c.expected) << c.input.toStdString();
}

// Three code pages, seven forms and the 128 upper bytes make 2688 round trips. The expanded text,
// encoded back with the same code page, must reproduce the exact byte.
TEST(MiscSpecialSymbols, BracketedBytesSurviveTheConversionToTheTargetCodePage)
{
    // Every byte of the upper half, in each form that writes bytes as
    // characters, comes out as that byte once the text is converted to the
    // code page the expansion was given.
    struct Form {
        const char *symbol; // %1: the byte in hex
        QByteArray prefix;
        bool twice; // the byte is written twice ([1B$hhhh])
    };
    const Form forms[] = {{"[1B!%1]", "\x1B!", false},
                          {"[1BJ%1]", "\x1BJ", false},
                          {"[1BI%1]", "\x1BI", false},
                          {"[1Ba%1]",
                           "\x1B"
                           "a",
                           false},
                          {"[1BD%1]",
                           "\x1B"
                           "d",
                           false},
                          {"[1B$%1%1]", "\x1B$", true},
                          {"[1B\\%1%1]", "\x1B\\", true}};
    // Each byte is written as upper-case hex: b = 0x80 gives "80", so the text becomes <[1BJ80]>.
    for (const int codePage : {1251, 1250, 1252}) {
        for (const Form &f : forms) {
            for (int b = 0x80; b <= 0xFF; ++b) {
                const QString hex = QString::number(b, 16).toUpper();
                const QString text = QStringLiteral("<") + QString::fromLatin1(f.symbol).arg(hex) + QStringLiteral(">");
                QByteArray expected = "<" + f.prefix + char(b);
                if (f.twice)
                    expected += char(b);
                expected += ">";
                EXPECT_EQ(qn::cp::encode(TFDMisc::prepare_InputForSpecialSymbols(text, codePage), codePage), expected)
                    << text.toStdString() << " in " << codePage;
            }
        }
    }
    // In the register's code page the byte 80 is the letter Ђ.
    EXPECT_EQ(TFDMisc::prepare_InputForSpecialSymbols(QStringLiteral("[1BJ80]"), 1251), kEsc + s(u"J\u0402"));
}

// Returns the position of the last opening bracket that has no closing bracket after it, or -1. In
// "x[a[b]y[" the answer is 7, not 1, and a stray closing bracket is ignored.
TEST(MiscSpecialSymbols, UnclosedBracketIsFound)
{
    struct Case {
        const char16_t *text;
        qsizetype at;
    };
    const Case cases[] = {
        {u"", -1}, {u"plain", -1},   {u"a[TAB]b", -1}, {u"a]b", -1},      {u"P[TAB]17[TAB", 8},
        {u"[", 0}, {u"x[a[b]y[", 7}, {u"[a]][", 4},    {u"Cena [RSD", 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFDMisc::find_UnclosedBracket(s(c.text)), c.at) << s(c.text).toStdString();
}

// Delimiter names such as "#13", "tab", "line break" or "[HT]" become their character. Written
// escapes inside other text are translated, and unknown text such as "LFX" or ";" is returned as
// it was.
TEST(MiscSpecialSymbols, DelimiterNamesBecomeTheirCharacter)
{
    struct Case {
        const char16_t *input;
        const char16_t *expected;
    };
    const Case cases[] = {
        {u"#13", u"\r"},       {u"line break", u"\r\n"}, {u";", u";"},      {u"tab", u"\t"}, {u"[HT]", u"\t"},
        {u"#9", u"\t"},        {u"\\n", u"\n"},          {u"[\\r]", u"\r"}, {u"#10", u"\n"}, {u"[New Line]", u"\r\n"},
        {u"ab\\tc", u"ab\tc"}, {u"LFX", u"LFX"},         {u"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::prepare_SpecialSymbol(s(c.input)), s(c.expected))
            << QString::fromUtf16(c.input).toStdString();
}

// hexDigit accepts both letter cases. hexToByte reads only the first two characters and counts a
// missing second digit as 0, so "A" gives A0.
TEST(MiscHex, DigitsBytesAndWords)
{
    struct DigitCase {
        char c;
        quint8 value;
    };
    for (const auto &c : {DigitCase{'0', 0}, DigitCase{'9', 9}, DigitCase{'A', 10}, DigitCase{'a', 10},
                          DigitCase{'F', 15}, DigitCase{'f', 15}})
        EXPECT_EQ(TFDMisc::hexDigit(c.c), c.value) << c.c;

    EXPECT_EQ(TFDMisc::hexToByte("1B"), 0x1B);
    EXPECT_EQ(TFDMisc::hexToByte("ffzz"), 0xFF); // only the first two count
    EXPECT_EQ(TFDMisc::hexToByte("A"), 0xA0);    // a missing digit counts as 0

    // HexToLongWord takes its argument by reference and upper-cases it before converting. The
    // nine-digit value keeps only its lowest 32 bits, and an empty string gives 0.
    QByteArray word("1a");
    EXPECT_EQ(TFDMisc::HexToLongWord(word), 26u);
    EXPECT_EQ(word, QByteArray("1A")); // upper-cased in place
    QByteArray big("1FFFFFFFF");       // wraps modulo 2^32
    EXPECT_EQ(TFDMisc::HexToLongWord(big), 0xFFFFFFFFu);
    QByteArray empty;
    EXPECT_EQ(TFDMisc::HexToLongWord(empty), 0u);
    // A non-hex character raises EConvertError with the text "No Hex-Number".
    QByteArray bad("1G");
    try {
        TFDMisc::HexToLongWord(bad);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "No Hex-Number");
    }

    // byteToHex returns two lower-case digits, while putByteToHEX appends two upper-case digits
    // and a space to an existing string.
    EXPECT_EQ(TFDMisc::byteToHex(255), QStringLiteral("ff"));
    EXPECT_EQ(TFDMisc::byteToHex(10), QStringLiteral("0a"));
    QString dump;
    TFDMisc::putByteToHEX(255, dump);
    TFDMisc::putByteToHEX(10, dump);
    EXPECT_EQ(dump, QStringLiteral("FF 0A "));
}

// The bit index is taken modulo 32: 33 sets bit 1 (value 2), -1 sets bit 31 and 64 lands on bit 0.
// A positive bit value sets the bit, and zero or a negative value clears it, so -5 on 0xFF gives
// 0xF7.
TEST(MiscHex, SetBitIntoInt)
{
    struct Case {
        int index;
        int bit;
        quint32 before;
        quint32 after;
    };
    const Case cases[] = {
        {0, 1, 0, 1},        {33, 1, 0, 2}, {31, 1, 0, 0x80000000u}, {3, 0, 0xFF, 0xF7},
        {3, -5, 0xFF, 0xF7}, {3, 7, 0, 8},  {-1, 1, 0, 0x80000000u}, {64, 0, 1, 0},
    };
    for (const auto &c : cases) {
        quint32 v = c.before;
        TFDMisc::setBitIntoInt(c.index, c.bit, v);
        EXPECT_EQ(v, c.after) << c.index << "," << c.bit;
    }
    qint32 signedValue = 0;
    // Setting bit 31 of a signed value gives the most negative qint32.
    TFDMisc::setBitIntoInt(31, 1, signedValue);
    EXPECT_EQ(signedValue, std::numeric_limits<qint32>::min());
}

TEST(MiscConversions, CodePageFormsAndStreamDumps)
{
    // Wide and 8-bit forms convert through the given code page and back again.
    EXPECT_EQ(TFDMisc::convert_WideString_ToAnsiString(s(u"Цена"), 1251), QByteArray("\xD6\xE5\xED\xE0"));
    EXPECT_EQ(TFDMisc::convert_AnsiString_ToWideString("\xD6\xE5\xED\xE0", 1251), s(u"Цена"));
    const quint8 raw[] = {0xC8, 0x61, 0x00, 0x9A};
    EXPECT_EQ(TFDMisc::convert_PByteArray_ToAnsiString(raw, 4), QByteArray(reinterpret_cast<const char *>(raw), 4));
    // The byte-array forms take an explicit length, so the zero byte is kept as a character. A
    // null pointer gives an empty string.
    EXPECT_EQ(TFDMisc::convert_PByteArray_ToString(raw, 4, 1250), QString::fromUtf16(u"Ča\0š", 4));
    EXPECT_TRUE(TFDMisc::convert_PByteArray_ToString(nullptr, 4, 1250).isEmpty());

    // The target's old, longer contents are replaced entirely, and length receives the new byte
    // count.
    QByteArray target("stale contents that are longer");
    int length = -1;
    EXPECT_TRUE(TFDMisc::convert_String_ToPByteArray(s(u"Šđ"), target, length, 1250));
    EXPECT_EQ(target, QByteArray("\x8A\xF0"));
    EXPECT_EQ(length, 2);
    // Code page 862 is refused, so the call returns false.
    EXPECT_FALSE(TFDMisc::convert_WideString_ToPByteArray(s(u"x"), target, length, 862));
    EXPECT_TRUE(TFDMisc::convert_AnsiString_ToPByteArray(QByteArray("a\0b", 3), target, length));
    EXPECT_EQ(length, 3);

    // Dumps start at the stream's current position. The boolean picks lower-case hex, and the
    // 8-bit form gives upper-case.
    QBuffer stream;
    stream.setData(QByteArray("\x00\x0A\xAB\xFF", 4));
    stream.open(QIODevice::ReadOnly);
    stream.seek(1); // from the current position on
    EXPECT_EQ(TFDMisc::convert_Stream_ToString(&stream, false), QStringLiteral("0AABFF"));
    stream.seek(0);
    EXPECT_EQ(TFDMisc::convert_Stream_ToString(&stream, true), QStringLiteral("000aabff"));
    stream.seek(2);
    EXPECT_EQ(TFDMisc::convert_Stream_ToAnsiString(&stream, 1251), QByteArray("ABFF"));
    EXPECT_TRUE(TFDMisc::convert_Stream_ToString(nullptr, false).isEmpty());
}

TEST(MiscText, Padding)
{
    struct Case {
        const char16_t *src;
        const char16_t *pad;
        int count;
        TPadCase padCase;
        const char16_t *expected;
    };
    // Whole copies of the pad are added only while they fit within count. An empty pad adds
    // nothing, and a source already longer than count is returned unchanged.
    const Case cases[] = {
        {u"7", u"0", 3, pcLeft, u"007"},
        {u"ab", u"xy", 5, pcLeft, u"xyab"}, // a further copy would exceed 5
        {u"ab", u"xy", 6, pcLeft, u"xyxyab"},
        {u"abcd", u"0", 3, pcLeft, u"abcd"},
        {u"7", u"0", 3, pcRight, u"700"},
        {u"ab", u"", 5, pcLeft, u"ab"}, // an empty pad adds nothing and must end
        {u"ab", u"*", 6, pcCenter, u"**ab**"},
        {u"abc", u"*", 6, pcCenter, u"**abc*"},
        {u"ab", u"*", 7, pcCenter, u"**ab***"}, // odd count: the right half takes the extra place
        {u"", u"0", 2, pcCenter, u"00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TFDMisc::padString(s(c.src), s(c.pad), c.count, c.padCase), s(c.expected))
            << QString::fromUtf16(c.src).toStdString() << " " << c.count << " " << c.padCase;
}

TEST(MiscText, CaseSelection)
{
    const QStringList cases{QStringLiteral("Read"), QStringLiteral(""), QStringLiteral("Write"),
                            QStringLiteral("rite")};
    // FullMatch ignores case and returns the index of the matching entry. An empty string matches
    // the empty entry at index 1, and no match gives -1.
    EXPECT_EQ(TFDMisc::StrToCase_FullMatch(QStringLiteral("WRITE"), cases), 2);
    EXPECT_EQ(TFDMisc::StrToCase_FullMatch(QStringLiteral(""), cases), 1);
    EXPECT_EQ(TFDMisc::StrToCase_FullMatch(QStringLiteral("Delete"), cases), -1);
    // PosMatch looks for each entry inside the text with case respected and returns the first
    // match in list order. "do Write now" also contains "rite", but index 2 comes first.
    EXPECT_EQ(TFDMisc::StrToCase_PosMatch(QStringLiteral("do Write now"), cases), 2); // empty entries never match
    EXPECT_EQ(TFDMisc::StrToCase_PosMatch(QStringLiteral("rewrite"), cases), 3);      // case-sensitive
    EXPECT_EQ(TFDMisc::StrToCase_PosMatch(QStringLiteral("READ"), cases), -1);
}

TEST(MiscText, ReplacingAndRemoving)
{
    EXPECT_EQ(TFDMisc::replace_Symbol(QStringLiteral("1,50,7"), u',', u'.'), QStringLiteral("1.50.7"));
    QString v = QStringLiteral("a;b;c");
    EXPECT_TRUE(TFDMisc::replace_Symbol(u';', u'\t', v));
    EXPECT_EQ(v, QStringLiteral("a\tb\tc"));

    struct Case {
        const char16_t *sub;
        const char16_t *value;
        const char16_t *expected;
    };
    // Removal repeats until no occurrence is left: "aabb" loses its middle "ab" and becomes "ab",
    // which is then removed as well. Matching respects case.
    const Case cases[] = {
        {u"ab", u"aabb", u""}, {u"-", u"1-2-3-", u"123"}, {u"ab", u"xabyab", u"xy"},
        {u"ab", u"AB", u"AB"}, {u"", u"keep", u"keep"}, // an empty sub-string removes nothing
    };
    for (const auto &c : cases) {
        QString value = s(c.value);
        EXPECT_TRUE(TFDMisc::remove_SubString(s(c.sub), value));
        EXPECT_EQ(value, s(c.expected)) << QString::fromUtf16(c.value).toStdString();
    }

    // Only ASCII digits are kept, so the Arabic-Indic digits are dropped along with the spaces,
    // brackets, plus and minus. check_For_DigitSymbols below does count such digits.
    QString digits = s(u"+359 (88) ١٢ 12-34");
    EXPECT_TRUE(TFDMisc::remove_NotDigitSymbols(digits));
    EXPECT_EQ(digits, QStringLiteral("359881234"));
}

TEST(MiscText, CharacterTests)
{
    struct Case {
        const char16_t *text;
        bool digit, lower, upper, allDigits, special, dot;
    };
    // Each row gives the expected result of all six checks for one text. An empty text has no
    // digits but still counts as all digits, and a comma counts as a decimal point just as a full
    // stop does.
    const Case cases[] = {
        {u"", false, false, false, true, false, false},
        {u"Value", false, true, true, false, true, false}, // the capital V is special
        {u"abc", false, true, false, false, false, false},
        {u"ЖЗ", false, false, true, false, false, false},
        {u"12345", true, false, false, true, false, false},
        {u"١٢", true, false, false, true, false, false}, // Unicode decimal digits
        {u"1,5", true, false, false, false, true, true},
        {u"2.50", true, false, false, false, true, true},
        {u"x§", false, true, false, false, true, false},
        {u"№1", true, false, false, false, true, false},
        {u"£¬", false, false, false, false, true, false},
    };
    for (const auto &c : cases) {
        const QString t = s(c.text);
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(TFDMisc::check_For_DigitSymbols(t), c.digit);
        EXPECT_EQ(TFDMisc::check_For_LowerSymbols(t), c.lower);
        EXPECT_EQ(TFDMisc::check_For_UpperSymbols(t), c.upper);
        EXPECT_EQ(TFDMisc::check_All_SymbolsAreDigits(t), c.allDigits);
        EXPECT_EQ(TFDMisc::check_For_SpecialSymbols(t), c.special);
        EXPECT_EQ(TFDMisc::check_ForDot(t), c.dot);
    }
}

TEST(MiscText, DecimalPoint)
{
    struct PosCase {
        const char16_t *value;
        int digits;
        bool expected;
    };
    // Checks whether the given number of characters follows the separator. "12." with 0 is
    // accepted, and a text without a separator never is.
    const PosCase positions[] = {
        {u"12.34", 2, true}, {u"12.34", 3, false}, {u"12,345", 3, true}, {u"1.2,34", 1, false}, // "." first
        {u"12.", 0, true},   {u"1234", 0, false},  {u"", 0, false},
    };
    for (const auto &c : positions)
        EXPECT_EQ(TFDMisc::check_ForDotPosition(s(c.value), c.digits), c.expected)
            << QString::fromUtf16(c.value).toStdString();

    struct SetCase {
        const char16_t *value;
        int digits;
        const char16_t *expected;
    };
    // Inserts a point so that the given number of digits follows it, filling with zeros and a
    // leading "0." when the text is too short: "5" with 2 gives "0.05" and "" with 3 gives
    // "0.000".
    const SetCase sets[] = {
        {u"5", 2, u"0.05"},       {u"12", 2, u"0.12"}, {u"12345", 2, u"123.45"},
        {u"12345", 0, u"12345."}, {u"", 3, u"0.000"},  {u"123", 3, u"0.123"},
    };
    for (const auto &c : sets) {
        QString v = s(c.value);
        EXPECT_TRUE(TFDMisc::set_DotPosition(v, c.digits));
        EXPECT_EQ(v, s(c.expected));
    }
    QString v = QStringLiteral("12");
    // A negative digit count is refused and leaves the value as it was.
    EXPECT_FALSE(TFDMisc::set_DotPosition(v, -1));
    EXPECT_EQ(v, QStringLiteral("12"));
}
