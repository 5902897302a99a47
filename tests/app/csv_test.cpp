// CSV layouts: line parsing, the fixture files, the export and the round trip.
#include "ArticleTestSupport.h"
#include "app/ArticleCsv.h"
#include "app/TArticleOperations.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using namespace qn::app;
using F = TArticleField;

namespace {

using qntest::appData;
QByteArray readAll(const QString &path)
{
    return qntest::readAll(path, "<missing>");
}

using qntest::writeFile;

// A row as one comparable line of its field texts.
QString rowText(const TArticle &a)
{
    QStringList f;
    for (int c = 0; c < ArticleFieldCount; ++c)
        f << a.fieldText(F(c));
    return f.join(u'|');
}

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
    QStringList rows() const
    {
        QStringList r;
        for (const TArticle &a : table.rows())
            r << rowText(a);
        return r;
    }
};

} // namespace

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
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;2", u"12|2|Hleb|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"12;Hleb;1;0;;;;5;", u"12|Е|Hleb|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"12;Hleb;;;;;;1", u"12|А|Hleb|1|0|0|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"7", u"7|А||1|0|0|0||0|0||||"},                 // missing columns read as empty
    LineCase{TCsvLayout::Old, u"", u"|А||1|0|0|0||0|0||||"},                   // a blank line: empty PLU
    LineCase{TCsvLayout::Old, u"1 2;a;1;0", u"12|А|a|1|0|1|0||0|0||||"},
    LineCase{TCsvLayout::Old, u"1;a;1 000 000;0", nullptr},                    // only the first blank goes
    LineCase{TCsvLayout::Old, u"1;Šljiva;1;0", u"1|А|?ljiva|1|0|1|0||0|0||||"}, // Windows-1251 round trip
    LineCase{TCsvLayout::Old, u"1;\"a\"b\";1;0", u"1|А|a\"b|1|0|1|0||0|0||||"}, // inner quotes stay
    LineCase{TCsvLayout::Old, u"1;a;b;1;0", nullptr},                          // ";" in a name shifts the columns
    LineCase{TCsvLayout::Old, u"0;a;1;0", nullptr},
    LineCase{TCsvLayout::Old, u"24001;a;1;0", nullptr},
    LineCase{TCsvLayout::Old, u"1;a;1;2", nullptr},
    LineCase{TCsvLayout::Old, u"1;a;1.2.3;0", nullptr},
    // New layout: empty single sale means on, VAT defaults to "1" without mapping.
    LineCase{TCsvLayout::New, u"5;Čaj;;;;;;;;;;;;", u"5|1|Čaj|1|0|0|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"5;Čaj;4;2;1;2,5;0;3;4;5;a;b;c;d;", u"5|4|Čaj|2|1|2.5|0|3|5|4|a|b|c|d"},
    LineCase{TCsvLayout::New, u"\"5\";\"Čaj\";\"Ђ\";\"99\";\"0\";\"0.5\";\"1\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";",
             u"5|Ђ|Čaj|99|0|0.5|1|0|0|0||||"},
    LineCase{TCsvLayout::New, u"5;Čaj;А;100", nullptr},
    LineCase{TCsvLayout::New, u"5;01234567890123456789012345678901234567890", nullptr}));
// clang-format on

TEST(CsvFiles, OldLayoutReadsWindows1251AndByteOrderMarkedFilesAlike)
{
    const QStringList expected = {
        u"12|Ђ|Hleb|1|0|1234.5|0||0|0|123|||"_qs, u"13|А|Млеко 1л|1|1|89.9|0||0|0|8600000000017|77||"_qs,
        u"14|2|Ђак|1|0|0.5|0||0|0||||"_qs,        u"15|Е|Ъгао|1|0|3|0||0|0||||"_qs,
        u"16|А|Sok|1|0|0|0||0|0||||"_qs,
    };
    for (const char *name : {"old_1251.csv", "old_utf8_bom.csv"}) {
        Harness h;
        const TOperationResult r = h.ops.importFile(appData(name), TCsvLayout::Old);
        EXPECT_TRUE(r.ok()) << name << ": " << r.message.toStdString();
        EXPECT_EQ(h.rows(), expected) << name;
        EXPECT_TRUE(h.dialogs.shown.isEmpty()) << h.dialogs.shown.join("\n").toStdString();
        EXPECT_EQ(h.progress.maximum, 6) << "lines including the header";
        EXPECT_EQ(h.progress.position, 6);
    }
}

TEST(CsvFiles, NewLayoutImportsAndExportsByteForByte)
{
    Harness h;
    ASSERT_TRUE(h.ops.importFile(appData("new_utf8.csv"), TCsvLayout::New).ok());
    EXPECT_EQ(h.rows(), QStringList({
                            u"1|Ђ|Šabac kafa|2|1|12.5|0|1000.125|10|3.5|860123|||4"_qs,
                            u"2|1|Čokolada Đak|1|0|0|1|0|0|0||||"_qs,
                            u"3|Е|Млеко|99|0|1.015|1|0|2|0.0005|a|b|c|d"_qs,
                        }));

    QTemporaryDir dir;
    const QString out = dir.filePath("out.csv");
    const TOperationResult r = h.ops.exportFile(out);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(r.rows, 3);
    // Hand-written from the export layout; see tests/data/app/README.md.
    EXPECT_EQ(readAll(out), readAll(appData("new_utf8_exported.csv")));
    EXPECT_EQ(h.dialogs.shown.last(), "info: Successful export to: \r\n" + out);
}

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
    for (const TArticle &a : {quotes, halves, defaults})
        h.table.append(a);

    QTemporaryDir dir;
    const QString path = dir.filePath("round.csv");
    ASSERT_TRUE(h.ops.CreateCSV(path).ok());
    Harness back;
    ASSERT_TRUE(back.ops.importFile(path, TCsvLayout::New).ok());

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
    EXPECT_EQ(back.table.at(1), hv);
}

TEST(CsvFiles, RefusedLineStopsTheImportAndKeepsEarlierRows)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.csv");
    writeFile(path, "h\r\n1;a\r\n2;b\r\n0;c\r\n4;d\r\n");
    Harness h;
    const TOperationResult r = h.ops.importFile(path, TCsvLayout::New);
    EXPECT_EQ(r.outcome, TOperationResult::Failed);
    EXPECT_EQ(h.table.count(), 2) << "the refused row is not added";
    ASSERT_EQ(h.dialogs.shown.size(), 1);
    EXPECT_TRUE(h.dialogs.shown[0].startsWith("alert: Exception in method \"importFromXml\":Line 4: "))
        << h.dialogs.shown[0].toStdString();
}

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
    EXPECT_EQ(readAll(out), QByteArray("\xEF\xBB\xBF") + csvHeaderLine().toUtf8() + "\r\n");
    writeFile(empty, readAll(out));
    EXPECT_TRUE(h.ops.importFile(empty, TCsvLayout::New).ok());
    EXPECT_EQ(h.table.count(), 0);
}

TEST(CsvFiles, LineEndsAndByteOrderMarks)
{
    // CR, LF and CR LF all end lines; a final line break adds no line.
    EXPECT_EQ(decodeCsvLines("a\rb\nc\r\nd\r\n", TCsvLayout::New), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(decodeCsvLines("a\r\n\r\nb", TCsvLayout::New), QStringList({"a", "", "b"}));
    EXPECT_EQ(decodeCsvLines("\xEF\xBB\xBFx", TCsvLayout::New), QStringList("x"));
    // Old layout: Windows-1251 unless a byte-order mark decides.
    EXPECT_EQ(decodeCsvLines("\xC1", TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines("\xEF\xBB\xBF\xD0\x91", TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines(QByteArray("\xFF\xFE\x11\x04", 4), TCsvLayout::Old), QStringList(u"Б"_qs));
    EXPECT_EQ(decodeCsvLines(QByteArray("\xFE\xFF\x04\x11", 4), TCsvLayout::Old), QStringList(u"Б"_qs));
}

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
    pump.onPump = [&] { h.ops.requestStop(); };
    h.ops.setMessagePump(&pump);
    EXPECT_EQ(h.ops.CreateCSV(target).outcome, TOperationResult::Stopped);
    EXPECT_EQ(readAll(target), "old contents");
    h.ops.setMessagePump(nullptr);

    // So does a file that cannot be written (its folder is missing).
    const TOperationResult r = h.ops.CreateCSV(dir.filePath("no/such/folder/x.csv"));
    EXPECT_EQ(r.outcome, TOperationResult::Failed);
    EXPECT_TRUE(h.dialogs.shown.last().startsWith("alert: Exception in method \"TSelf.CreateCSV\":"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList("keep.csv")) << "no temporary file left behind";
}
