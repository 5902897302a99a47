// CSV layouts: line parsing, the fixture files, the export and the round trip.
#include "ArticleTestSupport.h"
#include "app/ArticleCsv.h"
#include "app/TArticleOperations.h"
#include "misc/CodePages.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace qn::app;
using F = TArticleField;

namespace {

using qntest::appData;
// The whole file as bytes, for the byte-for-byte export comparisons below.
QByteArray readAll(const QString &path)
{
    return qntest::readAll(path, "<missing>");
}

using qntest::writeFile;

// A row as one comparable line of its field texts.
QString rowText(const TArticle &a)
{
    // All fields in record order via fieldText, joined by "|". One string comparison then covers
    // every field and prints readably when it fails.
    QStringList f;
    for (int c = 0; c < ArticleFieldCount; ++c)
        f << a.fieldText(F(c));
    return f.join(u'|');
}

// A fresh table and operations object for each test, wired to recording dialogs and progress. Each
// test therefore starts with an empty dialog list. ops is declared after table, so the table
// exists when its address is taken.
struct Harness {
    TErrContainer errors;
    TArticleTable table;
    RecordingDialogs dialogs;
    RecordingProgress progress;
    TArticleOperations ops{&table};
    Harness()
    {
        ops.setErrContainer(&errors);
        ops.setDialogs(&dialogs);
        ops.setProgress(&progress);
    }
    // rowText of every row, in table order.
    QStringList rows() const
    {
        QStringList r;
        for (const TArticle &a : table.rows())
            r << rowText(a);
        return r;
    }
};

} // namespace

// expected null marks a line that parseCsvLine must refuse with EFDException.
struct LineCase {
    TCsvLayout layout;
    const char16_t *line;
    const char16_t *expected; // field texts in record order joined by "|", or nullptr: refused
};

// Test names show the line, not the object's bytes.
void PrintTo(const LineCase &c, std::ostream *os)
{
    // ";" would split the name in CTest's lists: shown as "|".
    *os << (c.layout == TCsvLayout::Old ? "old: " : "new: ")
        << QString::fromUtf16(c.line).replace(u';', u'|').toStdString();
}

class CsvLine : public ::testing::TestWithParam<LineCase> {};

// parseCsvLine works on one line without a file. Accepted lines are compared across all 14 fields,
// so the defaults given to columns a layout lacks are checked too.
TEST_P(CsvLine, CleansAndAssignsColumns)
{
    const LineCase &c = GetParam();
    const QString line = QString::fromUtf16(c.line);
    if (!c.expected) {
        EXPECT_THROW(parseCsvLine(line, c.layout), EFDException);
        return;
    }
    EXPECT_EQ(rowText(parseCsvLine(line, c.layout)), QString::fromUtf16(c.expected));
}

// Record order: PLU|VAT|Name|Stock|PriceType|Price|SingleSale|Turnover|StockQty|SoldQty|B1|B2|B3|B4
// clang-format off
INSTANTIATE_TEST_SUITE_P(Layouts, CsvLine, ::testing::Values(
    // Old layout: quotes, comma, one blank dropped, tax group 4 -> Ђ; fields it lacks keep the defaults.
    LineCase{TCsvLayout::Old, u"12;\"Hleb\";1 234,50;0;123;;x;4", u"12|Ђ|Hleb|1|0|1234.5|0||0|0|123|||"},
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;", u"12|А|Hleb|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;2", nullptr},                   // 2 is no tax group letter
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;E", u"12|Е|Hleb|1|0|1|0||0|0||||"}, // Latin E taken as Cyrillic
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;5;", u"12|Е|Hleb|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"12;Hleb;;;;;;1", u"12|А|Hleb|1|0|0|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"7", u"7|А||1|0|0|0||0|0||||"},                 // missing columns read as empty
    LineCase{TCsvLayout::Old, u"", nullptr},                                   // no PLU (files skip blank lines)
    LineCase{TCsvLayout::Old, u"1 2;a;1;0", u"12|А|a|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"1;a;1 000 000;0", nullptr},                    // only the first blank goes
    LineCase{TCsvLayout::Old, u"1;Šljiva;1;0", u"1|А|Šljiva|1|0|1|0||0|0||||"}, // no lossy round trip
    LineCase{TCsvLayout::Old, u"1;\"a\"b\";1;0", u"1|А|a\"b|1|0|1|0||0|0||||"}, // inner quotes stay
    LineCase{TCsvLayout::Old, u"1;a;b;1;0", nullptr},                          // ";" in a name shifts the columns
    LineCase{TCsvLayout::Old, u"0;a;1;0", nullptr},
    LineCase{TCsvLayout::Old, u"24001;a;1;0", nullptr},
    LineCase{TCsvLayout::Old, u"1;a;1;2", nullptr},
    LineCase{TCsvLayout::Old, u"1;a;1.2.3;0", nullptr},
    // New layout: empty single sale means on, VAT defaults to А; numbers are no tax groups here.
    LineCase{TCsvLayout::New, u"5;Čaj;;;;;;;;;;;;", u"5|А|Čaj|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"5;Čaj;Б;2;1;2,5;0;3;4;5;a;b;c;d;", u"5|Б|Čaj|2|1|2.5|0|3|5|4|a|b|c|d"},
    LineCase{TCsvLayout::New, u"5;Čaj;4;2", nullptr},
    LineCase{TCsvLayout::New, u"5;Čaj;A", u"5|А|Čaj|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"5;Čaj;B", nullptr},                 // only A and E are taken as Cyrillic
    LineCase{TCsvLayout::New, u"5;Čaj;а", nullptr},                 // a small letter is no tax group
    // A quoted field runs to its closing quote: ";" inside, doubled quotes, and the
    // undoubled quotes of files written before.
    LineCase{TCsvLayout::New, u"7;\"Mleko; \"\"1L\"\"\";Е;", u"7|Е|Mleko; \"1L\"|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"7;\"Mleko; \"1L\"\";Е;", u"7|Е|Mleko; \"1L\"|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"7;\"\"\"\";Е", u"7|Е|\"|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"7;\"a;b;Е", nullptr},                // no closing quote: every ";" separates
    // Quoted text keeps its blanks; an unquoted barcode loses its first one.
    LineCase{TCsvLayout::New, u"7;\" x \";Е;1;0;0;1;0;0;0;\"1 2\";1 2", u"7|Е| x |1|0|0|1|0|0|0|1 2|12||"},
    // Thousands separators are not guessed at.
    LineCase{TCsvLayout::New, u"7;x;Е;1;0;1.234,50", nullptr},
    LineCase{TCsvLayout::New, u"7;x;Е;1;0;1,234.50", nullptr},
    // Text the register cannot hold: control characters, characters outside its code page.
    LineCase{TCsvLayout::New, u"7;Mleko\t12;Е", nullptr},
    LineCase{TCsvLayout::New, u"7;x;Е;1;0;0;1;0;0;0;12\t3", nullptr},
    LineCase{TCsvLayout::New, u"7;Café;Е", nullptr},
    LineCase{TCsvLayout::New, u"7;Объект;Е", nullptr},
    LineCase{TCsvLayout::New, u"7;Smörgås 😀;Е", nullptr},
    LineCase{TCsvLayout::New, u"\"5\";\"Čaj\";\"Ђ\";\"99\";\"0\";\"0.5\";\"1\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";",
             u"5|Ђ|Čaj|99|0|0.5|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"5;Čaj;А;100", nullptr},
    LineCase{TCsvLayout::New, u"5;01234567890123456789012345678901234567890", nullptr}));
// clang-format on

TEST(CsvFiles, OldLayoutReadsWindows1251AndByteOrderMarkedFilesAlike)
{
    // Both fixture files hold the same five data rows, one in Windows-1251 and one as UTF-8 with a
    // byte-order mark.
    const QStringList expected = {
        u"12|Ђ|Hleb|1|0|1234.5|0||0|0|123|||"_qs, u"13|А|Млеко 1л|1|1|89.9|0||0|0|8600000000017|77||"_qs,
        u"14|Г|Ђак|1|0|0.5|0||0|0||||"_qs,        u"15|Е|Đurđevak|1|0|3|0||0|0||||"_qs,
        u"16|А|Sok|1|0|0|0||0|0||||"_qs,
    };
    // The same expected rows for both files show that a byte-order mark overrides the old layout's
    // Windows-1251 default.
    for (const char *name : {"old_1251.csv", "old_utf8_bom.csv"}) {
        Harness h;
        const TOperationResult r = h.ops.importFile(appData(name), TCsvLayout::Old);
        EXPECT_TRUE(r.ok()) << name << ": " << r.message.toStdString();
        EXPECT_EQ(h.rows(), expected) << name;
        // Defaulted fields are reported in one info dialog with a row count, not once per row;
        // here 3 of the 5 rows took a default.
        EXPECT_EQ(
            h.dialogs.shown,
            QStringList(u"info: 3 rows took the default for an empty VAT (А), Stock group (1) or PriceType (0)."_qs));
        // The maximum is counted in lines: one header line plus five data lines gives 6, and the
        // position ends there.
        EXPECT_EQ(h.progress.maximum, 6) << "lines including the header";
        EXPECT_EQ(h.progress.position, 6);
    }
}

// A new-layout import followed by an export must reproduce a hand-written file exactly, down to
// quoting, decimals and line ends.
TEST(CsvFiles, NewLayoutImportsAndExportsByteForByte)
{
    Harness h;
    ASSERT_TRUE(h.ops.importFile(appData("new_utf8.csv"), TCsvLayout::New).ok());
    EXPECT_EQ(h.rows(), QStringList({
                            u"1|Ђ|Šabac kafa|2|1|12.5|0|1000.125|10|3.5|860123|||4"_qs,
                            u"2|А|Čokolada Đak|1|0|0|1|0|0|0||||"_qs,
                            u"3|Е|Млеко|99|0|1.015|1|0|2|0.0005|a|b|c|d"_qs,
                        }));

    // QTemporaryDir removes the folder and the export when it goes out of scope.
    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TOperationResult r = h.ops.exportFile(out);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.rows, 3);
    // Hand-written from the export layout; see tests/data/app/README.md.
    EXPECT_EQ(readAll(out), readAll(appData("new_utf8_exported.csv")));
    // On success the last dialog is the info that names the written path.
    EXPECT_EQ(h.dialogs.shown.last(), "info: Successful export to: \r\n" + out);
}

// Numbers are stored in ten-thousandths, but the export writes two decimals for Price and Turnover
// and three for quantities, rounding half to even. 123.4567 returns as 123.46, 1.005 as 1.00,
// 1.015 as 1.02, 12.3456 as 12.346, and 0.0005 as 0. An unset Price or Turnover returns as 0.
TEST(CsvFiles, ExportThenImportGivesTheSameRowsWithDecimalsRounded)
{
    Harness h;
    TArticle quotes;
    quotes.PLU = 24000;
    quotes.Name = QStringLiteral("Đ\"ž\" ćč Ш"); // quotes inside a value are written unchanged
    quotes.VAT = QStringLiteral("Б");
    quotes.Price = 1234567; // 123.4567
    quotes.SingleSale = true;
    quotes.Barcode = {QStringLiteral("1"), QString(), QStringLiteral("3"), QStringLiteral("4")};
    TArticle halves;
    halves.PLU = 3;
    halves.Name = QStringLiteral("Ćevapi Šumadija Ђорђе");
    halves.Price = 10050;     // 1.005
    halves.Turnover = 10150;  // 1.015
    halves.StockQty = 123456; // 12.3456
    halves.SoldQty = 5;       // 0.0005
    const TArticle defaults;  // empty price and turnover
    // Rows are appended in this order, and the import must keep it.
    for (const TArticle &a : {quotes, halves, defaults})
        h.table.append(a);

    QTemporaryDir dir;
    const QString path = dir.filePath("round.csv");
    ASSERT_TRUE(h.ops.CreateCSV(path).ok());
    Harness back;
    ASSERT_TRUE(back.ops.importFile(path, TCsvLayout::New).ok());

    // The expected rows are the originals with the rounded values worked out above.
    TArticle q = quotes, hv = halves, d = defaults;
    q.Price = 1234600;
    q.Turnover = 0;
    hv.Price = 10000;
    hv.Turnover = 10200;
    hv.StockQty = 123460;
    hv.SoldQty = 0;
    d.Price = 0;
    d.Turnover = 0;
    ASSERT_EQ(back.table.count(), 3);
    EXPECT_EQ(rowText(back.table.at(0)), rowText(q));
    EXPECT_EQ(rowText(back.table.at(1)), rowText(hv));
    EXPECT_EQ(rowText(back.table.at(2)), rowText(d));
    // operator== is checked too, so a difference that fieldText does not show would still fail.
    EXPECT_EQ(back.table.at(1), hv);
}

TEST(CsvFiles, ImportIsAllOrNothingAndListsTheBadLines)
{
    QTemporaryDir dir;
    struct Case {
        const char *what;
        QByteArray content;
        TCsvLayout layout;
        QStringList listed; // the lines after the first of the alert
    } const cases[] = {
        {"bad lines among good ones",
         "h\r\n1;a\r\n2;b\r\n0;c\r\n4;d\r\n5;e;7\r\n",
         TCsvLayout::New,
         {"Line 4: Field \"PLU\": 0 is outside the range 1 to 24000",
          "Line 6: Field \"VAT\": \"7\" is not a tax group; it is one Cyrillic capital letter, as А, Ђ or Е"}},
        {"a new-layout file read as old",
         "h\r\n1;a;А;1;0;5.00\r\n",
         TCsvLayout::Old,
         {"Line 2: Field \"Price\": \"А\" is not a valid number"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("bad.csv");
        // Each case rewrites the same path before it is imported.
        writeFile(path, c.content);
        Harness h;
        TArticle kept;
        kept.PLU = 99;
        h.table.append(kept);
        const TOperationResult r = h.ops.importFile(path, c.layout);
        EXPECT_EQ(r.outcome, TOperationResult::Failed);
        ASSERT_EQ(h.table.count(), 1) << "the previous table is kept";
        EXPECT_EQ(h.table.at(0).PLU, 99);
        ASSERT_EQ(h.dialogs.shown.size(), 1);
        QStringList lines = h.dialogs.shown[0].split(u'\n');
        // The first line of the alert names the file in quotes and says the table was kept; the
        // remaining lines are the listed errors.
        EXPECT_TRUE(lines.takeFirst().startsWith("alert: \"" + path + "\" was not imported; the table is unchanged."));
        // In the second case the old layout puts its third column in Price, so the VAT letter of a
        // new-layout line fails there as a number.
        EXPECT_EQ(lines, c.listed);
    }
}

TEST(CsvFiles, TwentyBadLinesAreListedAndTheRestCounted)
{
    QByteArray content = "h\n";
    for (int i = 0; i < 25; ++i)
        content += "0;x\n";
    // readCsvBytes parses bytes directly, without a table, dialogs or progress.
    const TCsvImport r = readCsvBytes(content, TCsvLayout::New);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.rows.empty());
    EXPECT_EQ(r.badLineCount, 25);
    const QStringList lines = r.failureText("f.csv").split(u'\n');
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], "\"f.csv\" was not imported; the table is unchanged. 25 lines were refused:");
    EXPECT_TRUE(lines[1].startsWith("Line 2: "));
    EXPECT_TRUE(lines[20].startsWith("Line 21: "));
    EXPECT_EQ(lines[21], "... and 5 more refused lines.");
}

// Lines that are empty, hold only blanks, only separators or only empty quoted fields are skipped
// rather than refused for a missing PLU. parseCsvLine alone still refuses an empty line. Both real
// rows took defaults, so defaultedRows is 2.
TEST(CsvFiles, BlankAndSeparatorOnlyLinesAreSkipped)
{
    const TCsvImport r =
        readCsvBytes("h\r\n\r\n1;a\r\n;;;;\r\n  \r\n\"\";\"\";\"\";\r\n2;b\r\n;;;;;;;;;;;;;;\r\n;;;;", TCsvLayout::New);
    ASSERT_TRUE(r.ok()) << r.failureText("f").toStdString();
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].Name, "a");
    EXPECT_EQ(r.rows[1].Name, "b");
    EXPECT_EQ(r.defaultedRows, 2);
}

TEST(CsvFiles, OversizedFilesAreRefusedAsSoonAsTheLimitIsPassed)
{
    // Behind the offending line lies much more; reading stops at the line.
    const QByteArray tail = QByteArray(8 * 1024 * 1024, 'x');
    QByteArray rows = "h\n";
    // Each step adds one data row plus a blank and a separator-only line, and neither of those
    // counts toward the limit. i % 24000 + 1 keeps every PLU within 1 to 24000; for example, i =
    // 24000 gives PLU 1.
    for (int i = 1; i <= kCsvMaxDataRows; ++i)
        rows += QByteArray::number(i % 24000 + 1) + ";\n\n;;;\n"; // blank lines are not counted
    struct Case {
        const char *what;
        QByteArray content;
        bool ok;
        const char *says;
    } const cases[] = {
        {"24000 rows", rows, true, ""},
        {"24001 rows", rows + "1;x\n" + tail, false, "more than 24000 articles"},
        {"a line of 64 KiB", QByteArray(64 * 1024, 'h') + "\n1;x\n", true, ""},
        {"a longer line", "h\n1;" + QByteArray(64 * 1024, 'n') + tail, false, "longer than 64 KiB"},
        {"blank lines", "h" + QByteArray(1000000, '\n') + "1;x\n", true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QBuffer in;
        in.setData(c.content);
        in.open(QIODevice::ReadOnly);
        const TCsvImport r = readCsvDevice(in, TCsvLayout::New);
        // An empty expected phrase is contained in any text, so for accepted cases the real check
        // is the emptiness test below.
        EXPECT_TRUE(r.fileError.contains(QLatin1String(c.says))) << r.fileError.toStdString();
        if (c.ok) {
            EXPECT_TRUE(r.fileError.isEmpty()) << r.fileError.toStdString();
            continue;
        }
        EXPECT_FALSE(r.fileError.isEmpty());
        EXPECT_TRUE(r.rows.empty());
        // The position must stay more than 4 MiB short of the end. Reading therefore stopped near
        // the offending line instead of running through the 8 MiB tail.
        EXPECT_LT(in.pos(), c.content.size() - 4 * 1024 * 1024) << "the rest of the file was read";
    }
}

// A missing file fails with an alert and keeps the table. A zero-byte file imports as success with
// no rows and empties the table, because an import replaces the table's contents.
TEST(CsvFiles, MissingEmptyAndHeaderOnlyFiles)
{
    QTemporaryDir dir;
    Harness h;
    h.table.append(TArticle());
    EXPECT_EQ(h.ops.importFile(dir.filePath("none.csv"), TCsvLayout::Old).outcome, TOperationResult::Failed);
    EXPECT_EQ(h.dialogs.shown, QStringList("alert: File does not exist."));
    EXPECT_EQ(h.table.count(), 1) << "a missing file leaves the table as it was";

    const QString empty = dir.filePath("empty.csv");
    writeFile(empty, QByteArray());
    EXPECT_TRUE(h.ops.importFile(empty, TCsvLayout::Old).ok());
    EXPECT_EQ(h.table.count(), 0);

    // An empty table exports a header-only file.
    const QString out = dir.filePath("header.csv");
    EXPECT_TRUE(h.ops.exportFile(out).ok());
    // The export writes a UTF-8 byte-order mark, the header and CR LF. Importing that file as new
    // layout again gives an empty table.
    EXPECT_EQ(readAll(out), QByteArray("\xEF\xBB\xBF") + csvHeaderLine().toUtf8() + "\r\n");
    writeFile(empty, readAll(out));
    EXPECT_TRUE(h.ops.importFile(empty, TCsvLayout::New).ok());
    EXPECT_EQ(h.table.count(), 0);
}

TEST(CsvFiles, LineEndsAndByteOrderMarks)
{
    // CR, LF and CR LF all end lines; a final line break adds no line.
    EXPECT_EQ(decodeCsvLines("a\rb\nc\r\nd\r\n", TCsvLayout::New), QStringList({"a", "b", "c", "d"}));
    // An empty line between two breaks is kept as an empty string, unlike a final break.
    EXPECT_EQ(decodeCsvLines("a\r\n\r\nb", TCsvLayout::New), QStringList({"a", "", "b"}));
    EXPECT_EQ(decodeCsvLines("\xEF\xBB\xBFx", TCsvLayout::New), QStringList("x"));
    // Old layout: Windows-1251 unless a byte-order mark decides.
    EXPECT_EQ(decodeCsvLines("\xC1", TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines("\xEF\xBB\xBF\xD0\x91", TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines(QByteArray("\xFF\xFE\x11\x04", 4), TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines(QByteArray("\xFE\xFF\x04\x11", 4), TCsvLayout::Old), QStringList(u"Б"_qs));
}

TEST(CsvFiles, LineEndsAcrossReadChunks)
{
    // The file is read in chunks of 64 KiB: a CR LF, or a UTF-16 line end,
    // split between two chunks is still one line end.
    struct Case {
        const char *what;
        QByteArray content;
    } const cases[] = {
        {"CR LF split", QByteArray(64 * 1024 - 1, 'h') + "\r\n1;a\r\n"},
        {"CR at a chunk's end", QByteArray(64 * 1024 - 1, 'h') + "\r1;a"},
        {"UTF-16",
         QByteArray("\xFF\xFE", 2) + QByteArray::fromRawData(reinterpret_cast<const char *>(u"h\r\n1;a\r\n"), 2 * 7)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TCsvImport r = readCsvBytes(c.content, TCsvLayout::New);
        ASSERT_TRUE(r.ok()) << r.failureText("f").toStdString();
        // lines counts the header and the data line. The trailing break adds none, even when a
        // line end is split across chunks.
        EXPECT_EQ(r.lines, 2);
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].Name, "a");
    }
}

// A name whose part before ".csv" is empty or blank is refused. A name without an extension, or
// with several dots, is accepted. exportFile reports a refused name as Cancelled with an info
// dialog and creates nothing.
TEST(CsvExport, NameCheckAndFailuresNeverTouchAnExistingFile)
{
    struct {
        const char *name;
        bool valid;
    } const names[] = {{"/tmp/a.csv", true},  {"/tmp/a", true},         {"/tmp/.csv", false},
                       {"/tmp/ .csv", false}, {"/tmp/x.y/.csv", false}, {"a.b.c", true}};
    for (const auto &n : names)
        EXPECT_EQ(TArticleOperations::isExportFileNameValid(QLatin1String(n.name)), n.valid) << n.name;

    QTemporaryDir dir;
    Harness h;
    h.table.append(TArticle());
    EXPECT_EQ(h.ops.exportFile(dir.filePath(".csv")).outcome, TOperationResult::Cancelled);
    EXPECT_EQ(h.dialogs.shown.last(), "info: Wrong file name");
    EXPECT_FALSE(QFile::exists(dir.filePath(".csv")));

    // A stop during the export leaves the existing file as it was.
    const QString target = dir.filePath("keep.csv");
    writeFile(target, "old contents");
    CallbackPump pump;
    // The pump is called during the export, and its callback asks for a stop, so CreateCSV returns
    // Stopped while the existing file keeps its old contents.
    pump.onPump = [&] { h.ops.requestStop(); };
    h.ops.setMessagePump(&pump);
    EXPECT_EQ(h.ops.CreateCSV(target).outcome, TOperationResult::Stopped);
    EXPECT_EQ(readAll(target), "old contents");
    // The pump is cleared so the next export is not stopped too.
    h.ops.setMessagePump(nullptr);

    // So does a file that cannot be written (its folder is missing).
    const TOperationResult r = h.ops.CreateCSV(dir.filePath("no/such/folder/x.csv"));
    EXPECT_EQ(r.outcome, TOperationResult::Failed);
    // The failure alert names the method "TSelf.CreateCSV" before the error text.
    EXPECT_TRUE(h.dialogs.shown.last().startsWith("alert: Exception in method \"TSelf.CreateCSV\":"));
    // After the stopped and the failed export, only the original file remains in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("keep.csv")) << "no temporary file left behind";
}

// The old layout uses the chosen code page, but bytes that form valid UTF-8, with or without a
// mark, are read as UTF-8 whatever was chosen. codePage reports the encoding actually used.
// suspectNames is filled only when Latin text appears to have been read as Cyrillic.
TEST(CsvEncodings, OldLayoutCodePagesAndUtf8DetectedByItself)
{
    const QString latin = u"Šabac Đak čćž"_qs;
    const QByteArray cp1250 = "\x8A"
                              "abac \xD0"
                              "ak \xE8\xE6\x9E";
    const QByteArray register1251 = "\xDE"
                                    "abac \xDA"
                                    "ak \xFD\xFC\xFB"; // the register's own bytes
    struct Case {
        const char *what;
        QByteArray name; // bytes of the name column
        int codePage;    // the user's choice
        const char16_t *expected;
        bool suspect; // the names look like the other code page
        int readAs;
    } const cases[] = {
        {"register bytes as 1251", register1251, 1251, u"Šabac Đak čćž", false, 1251},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + latin.toUtf8(), 1251, u"Šabac Đak čćž", false, qn::cp::kUtf8},
        {"UTF-8 without BOM", latin.toUtf8(), 1251, u"Šabac Đak čćž", false, qn::cp::kUtf8},
        {"UTF-8 whatever was chosen", latin.toUtf8(), 1250, u"Šabac Đak čćž", false, qn::cp::kUtf8},
        {"1250 chosen", cp1250, 1250, u"Šabac Đak čćž", false, 1250},
        {"1250 read as 1251", cp1250, 1251, u"Љabac Рak ижћ", true, 1251},
        {"Cyrillic 1251", "\xD5\xEB\xE5\xE1", 1251, u"Хлеб", false, 1251},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A byte-order mark has to open the file, before the header, so it is moved off the name
        // bytes.
        QByteArray file = c.name.startsWith("\xEF\xBB\xBF") ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        // An old-layout line with PLU 1, the name under test, price 1, price type 0 and tax group
        // 1.
        file += "h\r\n1;" + (file.isEmpty() ? c.name : c.name.mid(3)) + ";1;0;;;;1\r\n";
        TCsvReadOptions options;
        options.oldCodePage = c.codePage;
        const TCsvImport r = readCsvBytes(file, TCsvLayout::Old, options);
        ASSERT_TRUE(r.ok()) << r.failureText("f").toStdString();
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].Name, QString::fromUtf16(c.expected));
        EXPECT_EQ(r.suspectNames.isEmpty(), !c.suspect);
        EXPECT_EQ(r.codePage, c.readAs);
    }
}

TEST(CsvEncodings, TextThatIsNotUtf8IsRefusedWhereUtf8IsExpected)
{
    const QByteArray file = "h\r\n1;ok\r\n2;\xD5\xEB\xE5\xE1\r\n";
    const TCsvImport fresh = readCsvBytes(file, TCsvLayout::New);
    EXPECT_TRUE(fresh.rows.empty());
    EXPECT_EQ(fresh.fileError, "Line 3 is not valid UTF-8 text. Save the file as \"CSV UTF-8\", or import it with "
                               "the old-layout import, which reads Windows code pages.");
    TCsvReadOptions utf8;
    utf8.oldCodePage = qn::cp::kUtf8;
    EXPECT_TRUE(readCsvBytes(file, TCsvLayout::Old, utf8).fileError.startsWith("Line 3 is not valid UTF-8"));
    EXPECT_TRUE(readCsvBytes(file, TCsvLayout::Old).ok()) << "Windows-1251 by default";
}

// Suspect names raise one question that quotes the first suspect line and name. "No" fails the
// import and keeps the previous default row with its empty name; "Yes" imports the row as decoded.
TEST(CsvEncodings, SuspectNamesAreAskedAboutAndNoKeepsTheTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("latin.csv");
    writeFile(path, "h\r\n1;\x8A"
                    "abac;1;0;;;;1\r\n");
    for (const bool yes : {false, true}) {
        Harness h;
        h.table.append(TArticle());
        h.dialogs.answer = yes;
        const TOperationResult r = h.ops.importFile(path, TCsvLayout::Old);
        ASSERT_EQ(h.dialogs.shown.size(), 1);
        EXPECT_EQ(h.dialogs.shown[0],
                  u"question: Some names look like Latin text read as Cyrillic (line 2: \"Љabac\"). The file may be in "
                  "Windows-1250 (Latin) rather than Windows-1251 (Cyrillic). Import it as Windows-1251 anyway?"_qs);
        EXPECT_EQ(r.ok(), yes);
        EXPECT_EQ(h.table.at(0).Name, yes ? u"Љabac"_qs : QString());
    }
    // A code page the user named for the file is not questioned.
    Harness h;
    // With code page 1250 set in the read options, the name decodes as Latin and no dialog
    // appears.
    h.ops.setCsvReadOptions({1250, false});
    ASSERT_TRUE(h.ops.importFile(path, TCsvLayout::Old).ok());
    EXPECT_EQ(h.table.at(0).Name, u"Šabac"_qs);
    EXPECT_TRUE(h.dialogs.shown.isEmpty());
}

// Names and barcodes full of quotes, separators, blanks and empty values must survive export and
// import unchanged, both by rowText and by operator==.
TEST(CsvFiles, EveryExportImportsBackToTheSameRows)
{
    const char16_t *const names[] = {
        u"Mleko; \"1L\"",
        u"\"",
        u"\"\"",
        u"\";",
        u"a\";b",
        u"\"quoted\"",
        u" lead and trail ",
        u";;;",
        u"x\"\";\"y",
        u"Šđčćž ЂЉЊ Đurđevak",
        u"0123456789012345678901234567890123456789",
        u"",
        u"end\"",
    };
    Harness h;
    // Each row gets its own PLU, from 1 upward.
    int plu = 1;
    for (const char16_t *name : names) {
        TArticle a;
        a.PLU = plu++;
        a.Name = QString::fromUtf16(name);
        a.VAT = u"Ђ"_qs;
        // 129.90 has only two decimals, so the two-decimal export keeps it exactly.
        a.Price = 1299000; // 129.90
        // Turnover is set to 0 rather than left unset, because an unset turnover would come back
        // as 0 and the rows would differ.
        a.Turnover = 0;
        a.Barcode = {u"12 34"_qs, u"\"1\""_qs, u";"_qs, QString()};
        h.table.append(a);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("nasty.csv");
    ASSERT_TRUE(h.ops.CreateCSV(path).ok());
    Harness back;
    const TOperationResult r = back.ops.importFile(path, TCsvLayout::New);
    ASSERT_TRUE(r.ok()) << back.dialogs.shown.join("\n").toStdString();
    EXPECT_EQ(back.rows(), h.rows());
    EXPECT_EQ(back.table.rows(), h.table.rows());
    // Quotes inside a value are doubled on the way out.
    EXPECT_TRUE(readAll(path).contains("\"1\";\"Mleko; \"\"1L\"\"\";\"\xD0\x82\";"));
}
