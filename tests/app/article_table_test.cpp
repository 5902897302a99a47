// The article record, the table and its item model.
#include "ArticleTestSupport.h"
#include "app/TArticleModel.h"
#include "errors/TErrContainer.h"

#include <gtest/gtest.h>

#include <ostream>

using F = TArticleField;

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

class ArticleAssign : public ::testing::TestWithParam<AssignCase> {};

TEST_P(ArticleAssign, ChecksRangeSizeAndCodePage)
{
    const AssignCase &c = GetParam();
    TArticle a;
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
    AssignCase{F::PLU, u"", true, u""},               // empty text leaves the field empty
    AssignCase{F::PLU, u"12x", false, nullptr},
    AssignCase{F::PLU, u"99999999999", false, nullptr},
    AssignCase{F::Stock, u"0", false, nullptr},
    AssignCase{F::Stock, u"99", true, u"99"},
    AssignCase{F::Stock, u"100", false, nullptr},
    AssignCase{F::PriceType, u"1", true, u"1"},
    AssignCase{F::PriceType, u"2", false, nullptr},
    AssignCase{F::PriceType, u"-1", false, nullptr},
    AssignCase{F::Price, u"12.5", true, u"12.5"},
    AssignCase{F::Price, u"1,5", false, nullptr},      // only "." separates decimals
    AssignCase{F::Price, u"abc", false, nullptr},
    AssignCase{F::Price, u"0.00005", true, u"0"},      // four decimals kept, half to even
    AssignCase{F::Price, u"0.00015", true, u"0.0002"},
    AssignCase{F::Turnover, u"", true, u""},
    AssignCase{F::StockQty, u"-3.25", true, u"-3.25"},
    AssignCase{F::Name, u"0123456789012345678901234567890123456789", true,
               u"0123456789012345678901234567890123456789"},
    AssignCase{F::Name, u"01234567890123456789012345678901234567890", false, nullptr},
    AssignCase{F::Name, u"Šabac 日本", true, u"Šabac 日本"}, // Unicode field
    AssignCase{F::Barcode1, u"1234567890123", true, u"1234567890123"},
    AssignCase{F::Barcode2, u"12345678901234", false, nullptr},
    AssignCase{F::Barcode3, u"Ђ1", true, u"Ђ1"},       // Windows-1251 letter
    AssignCase{F::Barcode4, u"Š1", false, nullptr},     // not in Windows-1251
    AssignCase{F::VAT, u"Е", true, u"Е"},
    AssignCase{F::VAT, u"AB", false, nullptr},
    AssignCase{F::SingleSale, u"1", true, u"1"},
    AssignCase{F::SingleSale, u"yes", false, nullptr}));
// clang-format on

TEST(ArticleModel, ShowsColumnsWithTitlesAndDisplayFormats)
{
    TArticleTable table;
    TArticleModel model(&table);
    TArticle a;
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
    auto cell = [&](F f, int role = Qt::DisplayRole) { return model.data(model.index(0, int(f)), role); };
    EXPECT_EQ(cell(F::Price).toString(), "1.00");
    EXPECT_EQ(cell(F::Turnover).toString(), "1.02");
    EXPECT_EQ(cell(F::SoldQty).toString(), "2.000");
    EXPECT_EQ(cell(F::StockQty).toString(), "0.000");
    EXPECT_EQ(cell(F::Price, Qt::EditRole).toString(), "1.005") << "editing shows the stored value";
    EXPECT_EQ(cell(F::SingleSale, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_TRUE(model.flags(model.index(0, int(F::SingleSale))) & Qt::ItemIsUserCheckable);
}

TEST(ArticleModel, RefusedEditKeepsValueAndSaysWhy)
{
    TArticleTable table;
    TArticleModel model(&table);
    QStringList rejected;
    QObject::connect(&model, &TArticleModel::valueRejected, [&](const QString &m) { rejected << m; });
    ASSERT_TRUE(model.insertRows(0, 1));
    const QModelIndex plu = model.index(0, int(F::PLU));
    EXPECT_EQ(model.data(plu).toString(), "1") << "a typed row starts with the defaults";

    EXPECT_TRUE(model.setData(plu, QStringLiteral("24000")));
    EXPECT_FALSE(model.setData(plu, QStringLiteral("24001")));
    EXPECT_EQ(model.data(plu).toString(), "24000");
    ASSERT_EQ(rejected.size(), 1);
    EXPECT_TRUE(rejected[0].contains("24001")) << rejected[0].toStdString();

    EXPECT_TRUE(model.setData(model.index(0, int(F::SingleSale)), int(Qt::Checked), Qt::CheckStateRole));
    EXPECT_TRUE(table.at(0).SingleSale);
}

TEST(ArticleModel, TypingRules)
{
    const int price = int(F::Price);
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(price, u'7'));
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(price, u'.'));
    EXPECT_FALSE(TArticleModel::acceptsTypedChar(price, u'-'));
    EXPECT_FALSE(TArticleModel::acceptsTypedChar(price, u','));
    EXPECT_TRUE(TArticleModel::acceptsTypedChar(int(F::Name), u','));
    EXPECT_EQ(TArticleModel::maxLength(int(F::Name)), 40);
    EXPECT_EQ(TArticleModel::maxLength(int(F::Barcode2)), 13);
    EXPECT_EQ(TArticleModel::maxLength(int(F::PLU)), 0);
}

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
    EXPECT_EQ(model.rowCount(), 2) << "views do not follow while suspended";
    EXPECT_EQ(inserted, 2);
    table.resumeUpdates();
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(model.rowCount(), 102);
    EXPECT_EQ(changed, 3);

    ASSERT_TRUE(model.removeRows(0, 1));
    EXPECT_EQ(table.at(0).Name, "second");
    table.clear();
    EXPECT_EQ(model.rowCount(), 0);
}
