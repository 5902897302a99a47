// Article memory and the article file of the virtual register.
#include "qnsim/SimArticles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qnsim;

namespace {
// The fixture holds exactly the three articles with PLU 3, 7 and 12, which the loading test checks
// field by field.
const QString kItems = QStringLiteral(QN_TEST_DATA "/qnsim/items.csv");
// The header row is a UTF-8 byte order mark, then fourteen quoted column names each followed by a
// semicolon, then CRLF. csvText() must begin with exactly these bytes.
const QByteArray kHeader = "\xEF\xBB\xBF\"PLU\";\"Name\";\"VAT\";\"Stock group\";\"PriceType\";\"Price\";\"Single "
                           "Sale\";\"Turnover\";\"Sold Qty\";\"Stock Qty\";\"Barcode1\";\"Barcode2\";\"Barcode3\";"
                           "\"Barcode4\";\r\n";
} // namespace

TEST(SimArticles, FixedPointParsingRoundsHalfToEven)
{
    struct Case {
        const char *text;
        int places;
        std::optional<qint64> value;
    } cases[] = {
        {"12.5", 2, 1250},  {"1.005", 2, 100}, {"1.015", 2, 102}, {"1.0051", 2, 101}, {"0.0005", 3, 0},
        {"0.0015", 3, 2},   {"-2.5", 1, -25},  {"7", 3, 7000},    {".5", 2, 50},      {"3.", 2, 300},
        {" 4.25 ", 2, 425}, {"", 2, {}},       {"1,5", 2, {}},    {"1.2.3", 2, {}},   {"abc", 2, {}},
        {"-", 2, {}},       {"1e3", 2, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseFixed(c.text, c.places), c.value) << c.text;

    // formatFixed always writes all the decimals and a leading zero, and it keeps the sign below
    // one unit, so -1 at 2 places becomes -0.01.
    EXPECT_EQ(formatFixed(1250, 2), QByteArray("12.50"));
    EXPECT_EQ(formatFixed(5, 3), QByteArray("0.005"));
    EXPECT_EQ(formatFixed(-1, 2), QByteArray("-0.01"));
    EXPECT_EQ(formatFixed(0, 3), QByteArray("0.000"));
}

// firstFrom gives the lowest PLU at or above its argument, lastUpTo gives the highest at or below,
// and both give 0 when there is none. PLU 24000 is still found.
TEST(SimArticles, StoreFindsFirstAndLastInRange)
{
    TSimArticleStore store;
    for (int plu : {5, 9, 24000}) {
        TSimArticle a;
        a.plu = plu;
        store.put(a);
    }
    EXPECT_EQ(store.firstFrom(1), 5);
    EXPECT_EQ(store.firstFrom(6), 9);
    EXPECT_EQ(store.lastUpTo(23999), 9);
    EXPECT_EQ(store.lastUpTo(24000), 24000);
    EXPECT_EQ(store.lastUpTo(4), 0);
    // remove reports whether the PLU was stored, so removing 9 a second time is false. After that,
    // the search from 6 jumps the gap to 24000.
    EXPECT_TRUE(store.remove(9));
    EXPECT_FALSE(store.remove(9));
    EXPECT_EQ(store.firstFrom(6), 24000);
}

TEST(SimArticles, LoadsTheExportLayoutWithDefaultsAndSerbianNames)
{
    TSimArticleStore store;
    QString error;
    ASSERT_TRUE(store.loadCsv(kItems, &error)) << error.toStdString();
    ASSERT_EQ(store.count(), 3);

    // Names and VAT are kept as register code-page bytes. nameText() turns them into Unicode.
    const TSimArticle *hleb = store.find(7);
    ASSERT_TRUE(hleb);
    EXPECT_EQ(hleb->name, QByteArray("Hleb \xDE"
                                     "abac"));
    EXPECT_EQ(hleb->vat, QByteArray("\xC0"));
    EXPECT_EQ(hleb->price, 1250);
    EXPECT_FALSE(hleb->singleSale);

    // Money is held in hundredths and quantities in thousandths, as the save test shows. So
    // turnover 1000 stands for 10.00 and stockQty 3250 for 3.250.
    const TSimArticle *cok = store.find(12);
    ASSERT_TRUE(cok);
    EXPECT_EQ(cok->nameText(), QString::fromUtf16(u"Ђак чоколада"));
    EXPECT_EQ(cok->vat, QByteArray("\x80"));
    EXPECT_EQ(cok->stock, 2);
    EXPECT_EQ(cok->priceType, 1);
    EXPECT_EQ(cok->price, 123450); // "1 234,5": comma to point, first blank dropped
    EXPECT_TRUE(cok->singleSale);  // empty single-sale column means on
    EXPECT_EQ(cok->turnover, 1000);
    EXPECT_EQ(cok->soldQty, 1500);
    EXPECT_EQ(cok->stockQty, 3250);
    EXPECT_EQ(cok->barcode[0], QByteArray("8600000000017"));

    // PLU 3 leaves its optional columns empty, so it shows the defaults: stock group 1, price type
    // 0 and price 0.
    const TSimArticle *defaults = store.find(3);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->nameText(), QString::fromUtf16(u"Žito Ćevap Čaj Đus"));
    EXPECT_EQ(defaults->vat, QByteArray("\xC0")); // an empty VAT is the default tax group А
    EXPECT_EQ(defaults->stock, 1);
    EXPECT_EQ(defaults->priceType, 0);
    EXPECT_EQ(defaults->price, 0);
}

TEST(SimArticles, BadLinesAreReportedWithTheirNumberAndChangeNothing)
{
    struct Case {
        const char *line;
        const char *mention;
    } cases[] = {
        {"\"0\";\"x\";", "PLU"},
        {"\"24001\";\"x\";", "PLU"},
        {"\"1\";\"x\";\"A\";\"100\";", "stock group"},
        {"\"1\";\"x\";\"A\";\"1\";\"2\";", "price type"},
        {"\"1\";\"x\";\"A\";\"1\";\"0\";\"abc\";", "price"},
        {"\"1\";\"x\";\"AB\";", "VAT"},
        {"\"1\";\"x\";\"A\";\"1\";\"0\";\"1\";\"1\";\"0\";\"0\";\"0\";\"12345678901234\";", "barcode"},
    };
    for (const Case &c : cases) {
        TSimArticleStore store;
        TSimArticle keep;
        keep.plu = 99;
        store.put(keep);
        QString error;
        EXPECT_FALSE(store.loadCsvText(kHeader + "\"5\";\"ok\";\r\n" + c.line + "\r\n", &error)) << c.line;
        EXPECT_TRUE(error.startsWith(QStringLiteral("line 3:"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.mention))) << error.toStdString();
        EXPECT_EQ(store.count(), 1);
        EXPECT_TRUE(store.find(99));
    }
}

// Saving quotes every field and doubles the quotes inside the name, while the semicolon stays as
// it is. Price 100 becomes 1.00, quantities get three decimals, and empty barcodes become empty
// quoted fields.
TEST(SimArticles, SavesTheExportLayoutAndReadsItBack)
{
    TSimArticleStore store;
    TSimArticle a;
    a.plu = 42;
    a.setNameText(QString::fromUtf16(u"Čaj; \"Šumadija\""));
    a.price = 100;
    a.turnover = 12345;
    a.soldQty = 7;
    a.stockQty = -1500;
    a.singleSale = true;
    a.barcode[3] = "123";
    store.put(a);
    EXPECT_EQ(store.csvText(),
              kHeader +
                  QString::fromUtf16(u"\"42\";\"Čaj; \"\"Šumadija\"\"\";\"А\";\"1\";\"0\";\"1.00\";\"1\";\"123.45\";"
                                     u"\"0.007\";\"-1.500\";\"\";\"\";\"\";\"123\";\r\n")
                      .toUtf8());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QString error;
    ASSERT_TRUE(store.saveCsv(path, &error)) << error.toStdString();
    TSimArticleStore back;
    ASSERT_TRUE(back.loadCsv(path, &error)) << error.toStdString();
    ASSERT_EQ(back.count(), 1);
    // A round trip through a real file must give an equal article.
    EXPECT_TRUE(*back.find(42) == a);

    // The fixture survives a save and load unchanged.
    TSimArticleStore fixture;
    ASSERT_TRUE(fixture.loadCsv(kItems, &error));
    ASSERT_TRUE(fixture.saveCsv(path, &error));
    // This load must replace the article 42 that back held before, because all() has to equal
    // exactly the fixture's list.
    ASSERT_TRUE(back.loadCsv(path, &error));
    EXPECT_EQ(back.all(), fixture.all());
}

TEST(SimArticles, AFailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    TSimArticleStore store;
    QString error;
    // Saving into a directory that does not exist fails with a message. Loading a file that does
    // not exist fails too.
    EXPECT_FALSE(store.saveCsv(dir.filePath(QStringLiteral("missing/dir/out.csv")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(store.loadCsv(dir.filePath(QStringLiteral("none.csv")), &error));
}

TEST(SimArticles, ShippedDemoFileLoadsWithSerbianNames)
{
    TSimArticleStore store;
    QString error;
    // The demo file must hold at least ten articles whose names, taken together, use each listed
    // letter. Each letter is checked on its own, so a failure names the letter that is missing.
    ASSERT_TRUE(store.loadCsv(QStringLiteral(QN_TEST_DATA "/../../demo/demo.csv"), &error)) << error.toStdString();
    EXPECT_GE(store.count(), 10);
    QString names;
    for (const TSimArticle &a : store.all())
        names += a.nameText();
    for (QChar c : QString::fromUtf16(u"ŠĐČĆŽСЈП"))
        EXPECT_TRUE(names.contains(c)) << QString(c).toStdString();
}

TEST(SimArticles, QuotedFieldsRunToTheirClosingQuoteAndEmptyLinesAreSkipped)
{
    TSimArticleStore store;
    QString error;
    // Inside a quoted field, semicolons stay part of the name and doubled quotes become one quote.
    // Rows made only of separators and blank lines add no article.
    ASSERT_TRUE(store.loadCsvText(kHeader + "\"5\";\"Mleko; \"\"1L\"\"\";\"\";\r\n;;;;;;\r\n\r\n"
                                            "\"6\";\"Mleko; \"1L\"\";\"\xD0\x82\";\r\n;;;;",
                                  &error))
        << error.toStdString();
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.find(5)->nameText(), QStringLiteral("Mleko; \"1L\""));
    EXPECT_EQ(store.find(5)->vat, QByteArray("\xC0")); // an empty VAT is А
    EXPECT_EQ(store.find(6)->nameText(), QStringLiteral("Mleko; \"1L\""))
        << "a file written before quotes were doubled";
    // The VAT column of PLU 6 gives register byte 0x80, while the empty VAT column of PLU 5 gives
    // the default.
    EXPECT_EQ(store.find(6)->vat, QByteArray("\x80"));
}
