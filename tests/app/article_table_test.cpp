// The article record, the table and its item model.
#include "ArticleTestSupport.h"
#include "app/TArticleModel.h"
#include "errors/TErrContainer.h"

#include <gtest/gtest.h>

#include <ostream>

using F = TArticleField;

// A default-constructed row holds the values a row typed into the grid starts with. VAT is U+0410,
// the Cyrillic capital А, not the Latin A. Price and Turnover are optionals, so "no value" stays
// distinct from zero.
TEST(ArticleRecord, NewRowHasTheDefaults)
{
    const TArticle a;
    EXPECT_EQ(a.PLU, 1);
    EXPECT_EQ(a.VAT, QString(QChar(0x0410)));
    EXPECT_TRUE(a.Name.isEmpty());
    EXPECT_EQ(a.Stock, 1);
    EXPECT_EQ(a.PriceType, 0);
    EXPECT_FALSE(a.Price.has_value());
    EXPECT_FALSE(a.SingleSale);
    EXPECT_FALSE(a.Turnover.has_value());
    EXPECT_EQ(a.StockQty, 0);
    EXPECT_EQ(a.SoldQty, 0);
}

// One row of the parameter table below. storedAs is what fieldText must return after an accepted
// assignment, so it shows the normalised form. For refused cases it is null and never read.
struct AssignCase {
    F field;
    const char16_t *text;
    bool accepted;
    const char16_t *storedAs; // fieldText afterwards when accepted
};

// Test names show the text assigned, not the object's bytes.
void PrintTo(const AssignCase &c, std::ostream *os)
{
    *os << "column " << int(c.field) << " <- \"" << QString::fromUtf16(c.text).toStdString() << "\"";
}

// Value-parameterised fixture: each AssignCase becomes its own test instance, named through the
// PrintTo overload above.
class ArticleAssign : public ::testing::TestWithParam<AssignCase> {};

// Each case starts from a fresh default row. Accepted text must read back normalised (comma to
// point, four decimals rounded half to even, Latin look-alike to Cyrillic, a combining mark joined
// to its letter). Refused text must throw EFDException and leave every field unchanged, so
// setFieldText has to check before it writes anything.
TEST_P(ArticleAssign, ChecksRangeSizeAndCodePage)
{
    const AssignCase &c = GetParam();
    TArticle a;
    // Snapshot for the no-partial-write check. It relies on TArticle's operator== comparing every
    // field.
    const TArticle before = a;
    const QString text = QString::fromUtf16(c.text);
    if (c.accepted) {
        EXPECT_NO_THROW(a.setFieldText(c.field, text));
        EXPECT_EQ(a.fieldText(c.field), QString::fromUtf16(c.storedAs));
    } else {
        EXPECT_THROW(a.setFieldText(c.field, text), EFDException);
        EXPECT_EQ(a, before) << "a refused value leaves the row unchanged";
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Fields, ArticleAssign, ::testing::Values(
    AssignCase{F::PLU, u"1", true, u"1"},
    AssignCase{F::PLU, u"24000", true, u"24000"},
    AssignCase{F::PLU, u"0", false, nullptr},
    AssignCase{F::PLU, u"24001", false, nullptr},
    AssignCase{F::PLU, u"", false, nullptr},          // the register needs a PLU, stock group and price type
    AssignCase{F::Stock, u" ", false, nullptr},
    AssignCase{F::PriceType, u"", false, nullptr},
    AssignCase{F::PLU, u"12x", false, nullptr},
    AssignCase{F::PLU, u"99999999999", false, nullptr},
    AssignCase{F::Stock, u"0", false, nullptr},
    AssignCase{F::Stock, u"99", true, u"99"},
    AssignCase{F::Stock, u"100", false, nullptr},
    AssignCase{F::PriceType, u"1", true, u"1"},
    AssignCase{F::PriceType, u"2", false, nullptr},
    AssignCase{F::PriceType, u"-1", false, nullptr},
    AssignCase{F::Price, u"12.5", true, u"12.5"},
    AssignCase{F::Price, u"1,5", true, u"1.5"},        // a typed comma is the decimal point
    AssignCase{F::Price, u"129,99", true, u"129.99"},
    AssignCase{F::Price, u"1.234,50", false, nullptr}, // thousands separators are not guessed at
    AssignCase{F::Price, u"1,234.50", false, nullptr},
    AssignCase{F::Price, u"1,2,3", false, nullptr},
    AssignCase{F::Price, u"abc", false, nullptr},
    AssignCase{F::Price, u"0.00005", true, u"0"},      // four decimals kept, half to even
    AssignCase{F::Price, u"0.00015", true, u"0.0002"},
    AssignCase{F::Turnover, u"", true, u""},
    AssignCase{F::StockQty, u"-3.25", true, u"-3.25"},
    AssignCase{F::Name, u"0123456789012345678901234567890123456789", true,
               u"0123456789012345678901234567890123456789"},
    AssignCase{F::Name, u"01234567890123456789012345678901234567890", false, nullptr},
    AssignCase{F::Name, u"Šabac Đak čćž ЂЉЊ Ћ", true, u"Šabac Đak čćž ЂЉЊ Ћ"}, // the register's letters
    AssignCase{F::Name, u"S\u030Cabac", true, u"Šabac"},  // a combining mark joins its letter
    AssignCase{F::Name, u"Šabac 日本", false, nullptr},     // outside the register's code page
    AssignCase{F::Name, u"Café crème", false, nullptr},
    AssignCase{F::Name, u"Smörgås 😀", false, nullptr},
    AssignCase{F::Name, u"Объект", false, nullptr},        // Ъ's byte is Đ on the register
    AssignCase{F::Name, u"ыь", false, nullptr},
    AssignCase{F::Name, u"Mleko\t12", false, nullptr},    // control characters shift the register's fields
    AssignCase{F::Name, u"a\nb", false, nullptr},
    AssignCase{F::Name, u"a\u0085b", false, nullptr},
    AssignCase{F::Barcode1, u"12\t3", false, nullptr},
    AssignCase{F::VAT, u"\r", false, nullptr},
    AssignCase{F::Barcode1, u"1234567890123", true, u"1234567890123"},
    AssignCase{F::Barcode2, u"12345678901234", false, nullptr},
    AssignCase{F::Barcode3, u"Ђ1", true, u"Ђ1"},       // Windows-1251 letter
    AssignCase{F::Barcode4, u"Š1", false, nullptr},     // not in Windows-1251
    AssignCase{F::VAT, u"Е", true, u"Е"},
    AssignCase{F::VAT, u"AB", false, nullptr},
    AssignCase{F::VAT, u"A", true, u"А"},               // Latin look-alikes are the Cyrillic letters
    AssignCase{F::VAT, u"E", true, u"Е"},
    AssignCase{F::VAT, u"Ђ", true, u"Ђ"},
    AssignCase{F::VAT, u"1", false, nullptr},           // a tax group is a Cyrillic capital letter
    AssignCase{F::VAT, u"б", false, nullptr},
    AssignCase{F::VAT, u"", false, nullptr},
    AssignCase{F::SingleSale, u"1", true, u"1"},
    AssignCase{F::SingleSale, u"yes", false, nullptr}));
// clang-format on

TEST(ArticleRecord, RefusalsNameTheFieldAndTheCharacter)
{
    // Each message is compared whole, so any change of wording breaks this test. Positions are
    // 1-based: in "Café crème" the é is the 4th character. Name is checked against the register's
    // code page and barcodes against code page 1251, and the message names which one.
    struct Case {
        F field;
        const char16_t *text;
        const char16_t *message;
    } const cases[] = {
        {F::Name, u"Café crème", u"Field \"Name\": \"é\" (U+00E9) at position 4 is not in the register's code page"},
        {F::Name, u"Объект",
         u"Field \"Name\": \"ъ\" (U+044A) at position 3 is not in the register's code page (the register prints "
         u"its byte as \"đ\")"},
        {F::Name, u"Smörgås 😀", u"Field \"Name\": \"ö\" (U+00F6) at position 3 is not in the register's code page"},
        {F::Name, u"x 😀", u"Field \"Name\": \"😀\" (U+1F600) at position 3 is not in the register's code page"},
        {F::Name, u"Mleko\t12", u"Field \"Name\": the control character U+0009 at position 6 is not allowed"},
        {F::Barcode2, u"1\x1B[2J", u"Field \"Barcode2\": the control character U+001B at position 2 is not allowed"},
        {F::Barcode1, u"Š1", u"Field \"Barcode1\": \"Š\" (U+0160) at position 1 is not in code page 1251"},
        // An invisible character (a byte-order mark inside a line of a file).
        {F::Barcode1, u"86;P\uFEFF\"PLU", u"Field \"Barcode1\": U+FEFF at position 5 is not in code page 1251"},
        {F::Price, u"1.234,50",
         u"Field \"Price\": \"1.234,50\" has more than one decimal separator; write the number without thousands "
         u"separators, as 1234.50"},
    };
    // Every case must throw; reaching ADD_FAILURE means the text was accepted.
    for (const Case &c : cases) {
        TArticle a;
        try {
            a.setFieldText(c.field, QString::fromUtf16(c.text));
            // ADD_FAILURE records the failure without leaving the loop, so the remaining cases are
            // still checked.
            ADD_FAILURE() << "accepted: " << QString::fromUtf16(c.text).toStdString();
        } catch (const EFDException &e) {
            EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
        }
    }
}

// Columns follow the TArticleField order, 14 of them with fixed titles. The display role rounds
// money to two decimals and quantities to three. The edit role shows the stored four-decimal
// value, so opening an editor loses no precision.
TEST(ArticleModel, ShowsColumnsWithTitlesAndDisplayFormats)
{
    TArticleTable table;
    TArticleModel model(&table);
    TArticle a;
    // Values go through setFieldText, so they are parsed exactly as typed text would be. 1.005,
    // 1.015 and 2.0005 all fit the four stored decimals exactly, so only the display rounding is
    // under test.
    a.setFieldText(F::Price, QStringLiteral("1.005"));
    a.setFieldText(F::Turnover, QStringLiteral("1.015"));
    a.setFieldText(F::SoldQty, QStringLiteral("2.0005"));
    a.SingleSale = true;
    table.append(a);

    ASSERT_EQ(model.columnCount(), 14);
    const char *titles[] = {"PLU",      "VAT",       "Name",     "Stock group", "PriceType", "Price",    "Single Sale",
                            "Turnover", "Stock Qty", "Sold Qty", "Barcode1",    "Barcode2",  "Barcode3", "Barcode4"};
    for (int c = 0; c < 14; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), QLatin1String(titles[c]));
    EXPECT_EQ(model.rowCount(), 1);
    // The column index is the integer value of the TArticleField, so the model and the record
    // share one column numbering.
    auto cell = [&](F f, int role = Qt::DisplayRole) { return model.data(model.index(0, int(f)), role); };
    // Exact ties are rounded half to even: 1.005 shows as 1.00 and 1.015 as 1.02. Likewise SoldQty
    // 2.0005 shows as 2.000.
    EXPECT_EQ(cell(F::Price).toString(), "1.00");
    EXPECT_EQ(cell(F::Turnover).toString(), "1.02");
    EXPECT_EQ(cell(F::SoldQty).toString(), "2.000");
    // An untouched quantity of 0 is still printed with three decimals rather than left blank.
    EXPECT_EQ(cell(F::StockQty).toString(), "0.000");
    EXPECT_EQ(cell(F::Price, Qt::EditRole).toString(), "1.005") << "editing shows the stored value";
    // SingleSale is a checkbox: its state comes through CheckStateRole and the cell is flagged
    // user-checkable so views draw it as one.
    EXPECT_EQ(cell(F::SingleSale, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(model.flags(model.index(0, int(F::SingleSale))) & Qt::ItemIsUserCheckable);
}

// setData stores accepted text and returns true. Refused text returns false, keeps the old value
// and emits valueRejected once. The message is the EFDException text prefixed by "Row N: ", where
// N is the 0-based row plus one.
TEST(ArticleModel, RefusedEditKeepsValueAndSaysWhy)
{
    TArticleTable table;
    TArticleModel model(&table);
    QStringList rejected;
    QObject::connect(&model, &TArticleModel::valueRejected, [&](const QString &m) { rejected << m; });
    // insertRows adds default-constructed rows, which is why the new PLU reads "1".
    ASSERT_TRUE(model.insertRows(0, 1));
    const QModelIndex plu = model.index(0, int(F::PLU));
    EXPECT_EQ(model.data(plu).toString(), "1") << "a typed row starts with the defaults";

    EXPECT_TRUE(model.setData(plu, QStringLiteral("24000")));
    EXPECT_FALSE(model.setData(plu, QStringLiteral("24001")));
    EXPECT_EQ(model.data(plu).toString(), "24000");
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_EQ(rejected[0], "Row 1: Field \"PLU\": 24001 is outside the range 1 to 24000");

    // A CheckStateRole edit takes the Qt::CheckState integer and sets the bool field.
    EXPECT_TRUE(model.setData(model.index(0, int(F::SingleSale)), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(table.at(0).SingleSale);
}

// The keystroke filter and length limit are static and work per column. A minus sign is refused
// while typing a price, though setFieldText accepts "-3.25" for StockQty. Name allows 40
// characters and barcodes 13; PLU returns 0.
TEST(ArticleModel, TypingRules)
{
    const int price = int(F::Price);
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(price, u'7'));
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(price, u'.'));
    EXPECT_FALSE(TArticleModel::acceptsTypedChar(price, u'-'));
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(price, u',')) << "a comma is the decimal point";
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(int(F::Name), u','));
    EXPECT_EQ(TArticleModel::maxLength(int(F::Name)), 40);
    EXPECT_EQ(TArticleModel::maxLength(int(F::Barcode2)), 13);
    EXPECT_EQ(TArticleModel::maxLength(int(F::PLU)), 0);
}

// The table never merges rows with the same PLU and keeps them in append order. Each live append
// emits rowsInserted and changed once. While suspended, appends reach neither the views nor the
// changed signal, and resuming sends one model reset and one changed for the whole batch.
TEST(ArticleTable, KeepsDuplicatesInOrderAndResetsViewsOnceWhenSuspended)
{
    TArticleTable table;
    TArticleModel model(&table);
    int inserted = 0, reset = 0, changed = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++reset; });
    QObject::connect(&table, &TArticleTable::changed, [&] { ++changed; });

    TArticle a;
    a.PLU = 7;
    a.Name = QStringLiteral("first");
    table.append(a);
    a.Name = QStringLiteral("second");
    table.append(a);
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(changed, 2);
    ASSERT_EQ(table.count(), 2);
    EXPECT_EQ(table.at(0).Name, "first");
    EXPECT_EQ(table.at(1).Name, "second");

    table.suspendUpdates();
    for (int i = 0; i < 100; ++i)
        table.append(a);
    // The model still reports the two rows it last announced, although the table already holds
    // 102.
    EXPECT_EQ(model.rowCount(), 2) << "views do not follow while suspended";
    EXPECT_EQ(inserted, 2);
    table.resumeUpdates();
    // A single reset covers the hundred appends, and changed goes from 2 to 3 rather than to 102.
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(model.rowCount(), 102);
    EXPECT_EQ(changed, 3);

    // Removing through the model removes from the table itself, so the second duplicate moves to
    // row 0.
    ASSERT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(table.at(0).Name, "second");
    table.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
