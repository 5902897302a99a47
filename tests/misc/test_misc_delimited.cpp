/*
 * Tests TFDMisc's static text-splitting helpers: text before a delimiter, text between two
 * delimiters, values after any of a list of delimiters, answers split into lists, and quoted CSV
 * fields ended by ';' with a header check. Most helpers take the source by reference and cut off
 * what they consumed, so calling one until the source is empty walks through the values. List
 * outputs are cleared before filling, and failures come back as negative codes.
 */
#include "misc/TFDMisc.h"

#include <gtest/gtest.h>

namespace {

// Short wrapper that turns the u"" literals in the tables into QStrings.
QString s(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

// get_Value_Before returns the text before the first case-sensitive match of the delimiter. With
// removal on, the source loses that text and only the delimiter's first character. With no match
// or an empty delimiter, the whole source is the value and the source becomes empty. The optional
// fourth argument lists characters to strip from the value.
TEST(MiscDelimited, ValueBeforeDelimiter)
{
    struct Case {
        const char16_t *source;
        const char16_t *delimiter;
        bool remove;
        const char16_t *value;
        const char16_t *rest;
    };
    const Case cases[] = {
        {u"abc", u";", true, u"abc", u""},    {u";x", u";", true, u"", u"x"},
        {u"a;b;c", u";", true, u"a", u"b;c"}, {u"a;b;c", u";", false, u"a", u"a;b;c"},
        {u"a<>b", u"<>", true, u"a", u">b"}, // only the first character of a longer delimiter goes
        {u"aXb", u"x", true, u"aXb", u""},   // case-sensitive
        {u"abc", u"", true, u"abc", u""},     {u"", u";", true, u"", u""},
    };
    for (const auto &c : cases) {
        QString source = s(c.source);
        EXPECT_EQ(TFDMisc::get_Value_Before(source, s(c.delimiter), c.remove), s(c.value))
            << QString::fromUtf16(c.source).toStdString();
        EXPECT_EQ(source, s(c.rest)) << QString::fromUtf16(c.source).toStdString();
    }

    // Walking through a TAB-separated answer value by value.
    QString answer = s(u"0\t12\t\tab");
    QStringList walked;
    while (!answer.isEmpty())
        walked << TFDMisc::get_Value_Before(answer, QStringLiteral("\t"), true);
    EXPECT_EQ(walked, (QStringList{u"0"_qs, u"12"_qs, QString(), u"ab"_qs}));

    QString priced = s(u" 1 2,50 ;rest");
    // Blanks and commas are stripped from " 1 2,50 ", giving "1250", and the source keeps what
    // follows the ';'.
    EXPECT_EQ(TFDMisc::get_Value_Before(priced, QStringLiteral(";"), true, QStringLiteral(" ,")), s(u"1250"));
    EXPECT_EQ(priced, s(u"rest"));
}

// The value is the text before the first d2. deleteDelimiter drops a leading d1 from both the
// value and the source, and deleteData cuts the value out of the source, leaving it starting at
// d2. When d2 is empty, missing or at the very start, the value is the whole source and the source
// is unchanged.
TEST(MiscDelimited, ValueBetweenDelimiters)
{
    struct Case {
        const char16_t *source;
        bool deleteDelimiter, deleteData;
        const char16_t *d1, *d2;
        const char16_t *value, *rest;
    };
    const Case cases[] = {
        {u"[abc]def", true, true, u"[", u"]", u"abc", u"]def"},
        {u"[abc]def", false, true, u"[", u"]", u"[abc", u"]def"},
        {u"[abc]def", true, false, u"[", u"]", u"abc", u"abc]def"},
        {u"abc", true, true, u"[", u"", u"abc", u"abc"},
        {u"]abc", true, true, u"[", u"]", u"]abc", u"]abc"}, // second delimiter at the start
        {u"abc", true, true, u"[", u"]", u"abc", u"abc"},    // second delimiter missing
        {u"", true, true, u"[", u"]", u"", u""},
    };
    for (const auto &c : cases) {
        QString source = s(c.source);
        EXPECT_EQ(TFDMisc::get_Value_BetweenDelimiters(source, c.deleteDelimiter, c.deleteData, s(c.d1), s(c.d2)),
                  s(c.value))
            << QString::fromUtf16(c.source).toStdString();
        EXPECT_EQ(source, s(c.rest)) << QString::fromUtf16(c.source).toStdString();
    }
}

// Matching is against whole list entries and ignores case, so "tab" matches "TAB". An empty list
// or a null list never matches.
TEST(MiscDelimited, IsDelimiter)
{
    const QStringList list{QStringLiteral("TAB"), QStringLiteral(";")};
    EXPECT_TRUE(TFDMisc::it_IsDelimiter(QStringLiteral("tab"), &list));
    EXPECT_TRUE(TFDMisc::it_IsDelimiter(QStringLiteral(";"), &list));
    EXPECT_FALSE(TFDMisc::it_IsDelimiter(QStringLiteral(","), &list));
    const QStringList empty;
    EXPECT_FALSE(TFDMisc::it_IsDelimiter(QString(), &empty));
    EXPECT_FALSE(TFDMisc::it_IsDelimiter(QStringLiteral(";"), nullptr));
}

// fillAnswerList splits at single-character delimiters and returns the number of values. A leading
// or doubled delimiter yields empty values, but a trailing one does not, so "\t\t" gives two
// empties. Each call replaces the target's old contents.
TEST(MiscDelimited, FillAnswerList)
{
    const QStringList tab{QStringLiteral("\t")};
    struct Case {
        const char16_t *source;
        QStringList expected;
    };
    const Case cases[] = {
        {u"0\t12\tab\t", {u"0"_qs, u"12"_qs, u"ab"_qs}}, // a trailing delimiter adds no empty value
        {u"0\t\tab", {u"0"_qs, QString(), u"ab"_qs}},
        {u"\tx", {QString(), u"x"_qs}},
        {u"5", {u"5"_qs}},
        {u"\t\t", {QString(), QString()}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        QStringList target{QStringLiteral("stale")};
        EXPECT_EQ(TFDMisc::fillAnswerList(s(c.source), &tab, &target), c.expected.size());
        EXPECT_EQ(target, c.expected) << QString::fromUtf16(c.source).toStdString();
        QStringList viaArray;
        // The list-by-value form is skipped for empty text because it returns one empty value
        // there rather than none, as checked further down.
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(TFDMisc::fillAnswerList(s(c.source), tab, &viaArray), c.expected.size());
            EXPECT_EQ(viaArray, c.expected);
        }
    }

    QStringList target;
    // Delimiters compare ignoring case; several at once; multi-character entries never match.
    const QStringList mixed{QStringLiteral("x"), QStringLiteral(";"), QStringLiteral("ab")};
    EXPECT_EQ(TFDMisc::fillAnswerList(s(u"1X2;3ab4"), &mixed, &target), 3);
    EXPECT_EQ(target, (QStringList{u"1"_qs, u"2"_qs, u"3ab4"_qs}));
    // Without delimiters the whole text is the value; the array form keeps even an empty text.
    const QStringList none;
    EXPECT_EQ(TFDMisc::fillAnswerList(s(u"a\tb"), &none, &target), 1);
    EXPECT_EQ(target, QStringList{s(u"a\tb")});
    EXPECT_EQ(TFDMisc::fillAnswerList(QString(), none, &target), 1);
    EXPECT_EQ(target, QStringList{QString()});
    EXPECT_EQ(TFDMisc::fillAnswerList(QString(), &none, &target), 0);
    // Missing lists.
    EXPECT_EQ(TFDMisc::fillAnswerList(s(u"a"), tab, nullptr), -1);
    target = QStringList{QStringLiteral("stale")};
    EXPECT_EQ(TFDMisc::fillAnswerList(s(u"a"), static_cast<const QStringList *>(nullptr), &target), -1);
    EXPECT_TRUE(target.isEmpty());
}

// Delimiters are tried longest first, so ";;;" splits once rather than three times. firstEmpty
// decides whether a leading delimiter yields an empty first value, and a trailing delimiter yields
// none. ";;;;;;" is two ";;;" matches, giving two empties. Success returns 0.
TEST(MiscDelimited, ValuesAfterDelimiters)
{
    const QStringList delimiters{QStringLiteral(";"), QStringLiteral(";;;")}; // the longest is tried first
    struct Case {
        const char16_t *source;
        bool firstEmpty;
        QStringList expected;
    };
    const Case cases[] = {
        {u"a;b;c", true, {u"a"_qs, u"b"_qs, u"c"_qs}},
        {u";a;b", false, {u"a"_qs, u"b"_qs}},
        {u";a;b", true, {QString(), u"a"_qs, u"b"_qs}},
        {u"a;;;b", true, {u"a"_qs, u"b"_qs}},
        {u"a;;b;", true, {u"a"_qs, QString(), u"b"_qs}},
        {u";;;;;;", true, {QString(), QString()}},
        {u"", true, {}},
    };
    for (const auto &c : cases) {
        QStringList values{QStringLiteral("stale")};
        EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(s(c.source), c.firstEmpty, &delimiters, &values), 0);
        EXPECT_EQ(values, c.expected) << QString::fromUtf16(c.source).toStdString();
    }
    QStringList values;
    const QStringList onlyEmpty{QString()};
    // A list holding only an empty delimiter matches nothing, and the whole text comes back as one
    // value.
    EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(s(u"a;b"), true, &onlyEmpty, &values), 0); // must end
    EXPECT_EQ(values, QStringList{s(u"a;b")});
    // A null delimiter list or a null values list returns -18.
    EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(s(u"a"), true, nullptr, &values), -18);
    EXPECT_EQ(TFDMisc::get_Values_AfterDelimiters(s(u"a"), true, &delimiters, nullptr), -18);

    // Traced: ";;;x;y" gives "x" and leaves ";y". Then, with the fourth argument false, the call
    // gives "y" and leaves "y" in the source. With the first argument true, it gives "y" and
    // empties the source.
    QString source = s(u";;;x;y");
    EXPECT_EQ(TFDMisc::get_FirstValue_AfterDelimiter(source, false, true, true, &delimiters), s(u"x"));
    EXPECT_EQ(source, s(u";y"));
    EXPECT_EQ(TFDMisc::get_FirstValue_AfterDelimiter(source, false, true, false, &delimiters), s(u"y"));
    EXPECT_EQ(source, s(u"y"));
    EXPECT_EQ(TFDMisc::get_FirstValue_AfterDelimiter(source, true, true, true, &delimiters), s(u"y"));
    EXPECT_TRUE(source.isEmpty());
}

// check_For_CSVStandart returns 0 when the text opens with a quote that is later closed, and
// -10529 otherwise, including for empty text and a lone quote. csv_This trims leading blanks and
// tabs unless the value is all blanks, keeps trailing ones, and writes inner quotes as they are.
// get_CSV_Value reads the first quoted field and removes it and its ';' only when asked.
TEST(MiscCsv, FieldsAndFormatCheck)
{
    struct FormatCase {
        const char16_t *text;
        int expected;
    };
    const FormatCase formats[] = {
        {u"\"1\";\"Milk\";", 0}, {u"\"1\";\"Milk\"", 0}, {u"\"\"", 0},  {u"1;Milk", -10529},
        {u"\"1;Milk", -10529},   {u"\"", -10529},        {u"", -10529},
    };
    for (const auto &c : formats)
        EXPECT_EQ(TFDMisc::check_For_CSVStandart(s(c.text), static_cast<int>(s(c.text).size())), c.expected)
            << QString::fromUtf16(c.text).toStdString();

    struct FieldCase {
        const char16_t *value;
        const char16_t *field;
    };
    const FieldCase fields[] = {
        {u"  abc", u"\"abc\";"}, {u"", u"\"\";"},     {u"  ", u"\"  \";"},
        {u"a b ", u"\"a b \";"}, {u"\tx", u"\"x\";"}, {u"say \"hi\"", u"\"say \"hi\"\";"},
    };
    for (const auto &c : fields)
        EXPECT_EQ(TFDMisc::csv_This(s(c.value)), s(c.field)) << QString::fromUtf16(c.value).toStdString();

    QString line = s(u"\"1\";\"Milk\";");
    EXPECT_EQ(TFDMisc::get_CSV_Value(line, false), s(u"1"));
    EXPECT_EQ(line, s(u"\"1\";\"Milk\";"));
    EXPECT_EQ(TFDMisc::get_CSV_Value(line, true), s(u"1"));
    EXPECT_EQ(TFDMisc::get_CSV_Value(line, true), s(u"Milk"));
    EXPECT_TRUE(line.isEmpty());
}

// fill_CSV_ToList ignores leading blanks and a trailing CRLF, and the final ';' is optional. A
// line not in the quoted format returns -10529. With the header check on, a first field exactly
// equal to either header name returns -10530. On either error the list is left empty. The
// two-argument form skips the header check, and a null target returns -1.
TEST(MiscCsv, FillListWithAndWithoutHeaderCheck)
{
    struct Case {
        const char16_t *line;
        bool checkHeader;
        int result;
        QStringList values;
    };
    const Case cases[] = {
        {u"\"1\";\"Milk\";\"2.50\";", false, 0, {u"1"_qs, u"Milk"_qs, u"2.50"_qs}},
        {u"  \"1\";\"Milk\";\"2.50\"\r\n", false, 0, {u"1"_qs, u"Milk"_qs, u"2.50"_qs}},
        {u"\"1\";\"\";\"x\";", false, 0, {u"1"_qs, QString(), u"x"_qs}},
        {u"1;Milk", false, -10529, {}},
        {u"\"PLU\";\"Name\";", true, -10530, {}},
        {u"\"Code\";\"Name\";", true, -10530, {}},
        {u"\"plu\";\"Name\";", true, 0, {u"plu"_qs, u"Name"_qs}}, // the header check is case-sensitive
        {u"\"PLU\";\"Name\";", false, 0, {u"PLU"_qs, u"Name"_qs}},
        {u"\"\";\"Name\";", true, 0, {QString(), u"Name"_qs}},
    };
    for (const auto &c : cases) {
        QStringList target{QStringLiteral("stale")};
        EXPECT_EQ(
            TFDMisc::fill_CSV_ToList(s(c.line), c.checkHeader, QStringLiteral("PLU"), QStringLiteral("Code"), &target),
            c.result)
            << QString::fromUtf16(c.line).toStdString();
        EXPECT_EQ(target, c.values) << QString::fromUtf16(c.line).toStdString();
    }
    QStringList target;
    EXPECT_EQ(TFDMisc::fill_CSV_ToList(s(u"\"a\";\"b\";"), &target), 0);
    EXPECT_EQ(target, (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(TFDMisc::fill_CSV_ToList(s(u"\"a\";"), nullptr), -1);
}
