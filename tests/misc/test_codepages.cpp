/*
 * Checks the qn::cp code page helpers against a reference table from the test data and against
 * chosen texts. The first test walks every byte of pages 1250, 1251 and 1252 through decode,
 * decodeByte and encode. The second covers whole-text encoding: unmappable characters, combining
 * marks, surrogates, the special page constants and an unsupported page. The third covers
 * whole-text decoding and which page numbers isSupported accepts.
 */
#include "misc/CodePages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

namespace {

// One table row: the page number, a byte from 0 to 255, and the UTF-16 unit that byte must decode
// to.
struct ExpectedByte {
    int page;
    int byte;
    char16_t codePoint;
};

// tests/data/misc/codepages.txt: every byte of 1250, 1251 and 1252 decoded by
// an independent codec (see the header of the file for how it was made).
std::vector<ExpectedByte> loadExpected()
{
    // QN_TEST_DATA is a string literal joined to the relative path at compile time. The Text flag
    // turns CRLF into LF before lines are split.
    QFile f(QStringLiteral(QN_TEST_DATA "/misc/codepages.txt"));
    // A missing file gives an empty vector, so the size assertion in the test fails with its
    // message instead of the loop indexing nothing.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<ExpectedByte> rows;
    while (!f.atEnd()) {
        // fromLatin1 maps each byte to one character, and trimmed removes the line end and
        // surrounding blanks before comment and empty lines are skipped.
        const QString line = QString::fromLatin1(f.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Fields are separated by single blanks: the page in decimal, then the byte and the code
        // point in hex.
        const QStringList parts = line.split(u' ');
        rows.push_back(
            {parts[0].toInt(), parts[1].toInt(nullptr, 16), static_cast<char16_t>(parts[2].toUInt(nullptr, 16))});
    }
    return rows;
}

} // namespace

TEST(CodePages, EveryByteOfEveryPageDecodesAndEncodesLikeTheReferenceTable)
{
    const auto rows = loadExpected();
    // 3 × 256 = 768 rows means every byte of all three pages is present exactly as many times as
    // expected.
    ASSERT_EQ(rows.size(), 3u * 256u) << "fixture missing or damaged";
    for (const auto &r : rows) {
        const QByteArray byte(1, static_cast<char>(r.byte));
        const QString decoded = qn::cp::decode(byte, r.page);
        // Each single byte must decode to exactly one UTF-16 unit, never to none or two.
        ASSERT_EQ(decoded.size(), 1);
        EXPECT_EQ(decoded.at(0).unicode(), r.codePoint) << "page " << r.page << " byte " << r.byte;
        EXPECT_EQ(qn::cp::decodeByte(static_cast<unsigned char>(r.byte), r.page).unicode(), r.codePoint);
        // Every page is a bijection over its 256 bytes, so each character goes back to its byte.
        EXPECT_EQ(qn::cp::encode(QString(QChar(r.codePoint)), r.page), byte) << "page " << r.page << " byte " << r.byte;
    }
}

// A character with no byte in the page becomes '?', one per astral character (a surrogate pair)
// and one for a lone surrogate. "e" plus a combining acute is composed into one byte, while a mark
// with no composed form is dropped. kSystemAnsi encodes like 1252 and kUtf8 gives UTF-8. An
// unsupported page such as 437 and an empty text both give an empty array.
TEST(CodePages, EncodesTextsLikeThePlatform)
{
    struct Case {
        const char *name;
        QString text;
        int page;
        QByteArray expected;
    };
    const Case cases[] = {
        {"cyrillic", QStringLiteral("Мляко 1л"), 1251, QByteArray("\xCC\xEB\xFF\xEA\xEE 1\xEB")},
        {"serbian latin in 1250", QStringLiteral("Čaša đak"), 1250, QByteArray("\xC8\x61\x9A\x61 \xF0\x61k")},
        {"euro in every page", QStringLiteral("€"), 1251, QByteArray("\x88")},
        {"cyrillic unmappable in 1252", QStringLiteral("aЖb"), 1252, QByteArray("a?b")},
        {"latin unmappable in 1251", QStringLiteral("Čx"), 1251, QByteArray("?x")},
        {"combining acute composes", QStringLiteral("e\u0301"), 1252, QByteArray("\xE9")},
        {"mark without composed form dropped", QStringLiteral("q\u0301z"), 1252, QByteArray("qz")},
        {"one question mark per astral character", QStringLiteral("a\U0001F600b"), 1251, QByteArray("a?b")},
        {"lone surrogate", QString(QChar(0xD800)), 1252, QByteArray("?")},
        {"system page reads as 1252", QStringLiteral("é"), qn::cp::kSystemAnsi, QByteArray("\xE9")},
        {"utf-8", QStringLiteral("Ђ"), qn::cp::kUtf8, QByteArray("\xD0\x82")},
        {"unsupported page", QStringLiteral("abc"), 437, QByteArray()},
        {"empty", QString(), 1251, QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(qn::cp::encode(c.text, c.page), c.expected) << c.name;
}

// Whole texts decode byte by byte, and an embedded NUL is kept. An unsupported page such as 866
// gives an empty string, and isSupported agrees with that.
TEST(CodePages, DecodesWholeTextsAndRejectsUnknownPages)
{
    EXPECT_EQ(qn::cp::decode(QByteArray("\xCC\xEB\xFF\xEA\xEE"), 1251), QStringLiteral("Мляко"));
    EXPECT_EQ(qn::cp::decode(QByteArray("\x8A\x9A"), 1250), QStringLiteral("Šš"));
    // The explicit length 3 is needed because the one-argument QByteArray constructor would stop
    // at the NUL.
    EXPECT_EQ(qn::cp::decode(QByteArray("a\0b", 3), 1252), QString::fromUtf16(u"a\0b", 3));
    EXPECT_EQ(qn::cp::decode(QByteArray("\xD0\x82"), qn::cp::kUtf8), QStringLiteral("Ђ"));
    EXPECT_TRUE(qn::cp::decode(QByteArray("abc"), 866).isEmpty());
    EXPECT_FALSE(qn::cp::isSupported(866));
    EXPECT_TRUE(qn::cp::isSupported(1250));
    EXPECT_TRUE(qn::cp::isSupported(0));
}
