#include "app/TArticle.h"

#include "errors/TErrContainer.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"

#include <limits>

namespace {

using K = TArticleFieldKind;
using F = TArticleField;

// clang-format off
const TArticleFieldInfo kFields[ArticleFieldCount] = {
    {F::PLU,        "PLU",         "PLU",         K::Integer, 0,  1, 24000, 0},
    {F::VAT,        "VAT",         "VAT",         K::Text8,   1,  0, -1,    0},
    {F::Name,       "Name",        "Name",        K::Text,    40, 0, -1,    0},
    {F::Stock,      "Stock",       "Stock group", K::Integer, 0,  1, 99,    0},
    {F::PriceType,  "PriceType",   "PriceType",   K::Integer, 0,  0, 1,     0},
    {F::Price,      "Price",       "Price",       K::Decimal, 0,  0, -1,    2},
    {F::SingleSale, "Single Sale", "Single Sale", K::Boolean, 0,  0, -1,    0},
    {F::Turnover,   "Turnover",    "Turnover",    K::Decimal, 0,  0, -1,    2},
    {F::StockQty,   "StockQty",    "Stock Qty",   K::Decimal, 0,  0, -1,    3},
    {F::SoldQty,    "SoldQty",     "Sold Qty",    K::Decimal, 0,  0, -1,    3},
    {F::Barcode1,   "Barcode1",    "Barcode1",    K::Text8,   13, 0, -1,    0},
    {F::Barcode2,   "Barcode2",    "Barcode2",    K::Text8,   13, 0, -1,    0},
    {F::Barcode3,   "Barcode3",    "Barcode3",    K::Text8,   13, 0, -1,    0},
    {F::Barcode4,   "Barcode4",    "Barcode4",    K::Text8,   13, 0, -1,    0},
};
// clang-format on

QString fieldName(F f)
{
    return QString::fromLatin1(articleFieldInfo(f).name);
}

[[noreturn]] void refuse(F f, const QString &what)
{
    throw EFDException(QStringLiteral("Field \"%1\": %2").arg(fieldName(f), what));
}

} // namespace

const TArticleFieldInfo &articleFieldInfo(TArticleField field)
{
    return kFields[static_cast<int>(field)];
}

const TArticleFieldInfo &articleFieldInfo(int column)
{
    return kFields[column];
}

namespace qn::app {

std::optional<qint64> parseInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == u'+' || t[0] == u'-') {
        negative = t[0] == u'-';
        ++i;
    }
    if (i == t.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return negative ? -v : v;
}

QString decimal4ToText(qint64 value)
{
    QString s = qn::dec4::format(value, 4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

bool fitsCodePage1251(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80 && qn::cp::decode(qn::cp::encode(QString(c), 1251), 1251) != QString(c))
            return false;
    return true;
}

} // namespace qn::app

void TArticle::setFieldText(TArticleField field, const QString &text)
{
    const TArticleFieldInfo &info = articleFieldInfo(field);
    switch (info.kind) {
    case K::Integer: {
        std::optional<qint32> value;
        if (!text.trimmed().isEmpty()) {
            const auto v = qn::app::parseInteger(text);
            if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
                refuse(field, QStringLiteral("\"%1\" is not a valid integer").arg(text));
            if (*v < info.minimum || *v > info.maximum)
                refuse(field,
                       QStringLiteral("%1 is outside the range %2 to %3").arg(*v).arg(info.minimum).arg(info.maximum));
            value = qint32(*v);
        }
        switch (field) {
        case F::PLU:
            PLU = value;
            break;
        case F::Stock:
            Stock = value;
            break;
        default:
            PriceType = value;
            break;
        }
        return;
    }
    case K::Decimal: {
        TDecimal4 value;
        if (!text.trimmed().isEmpty()) {
            value = qn::dec4::parse(text);
            if (!value)
                refuse(field, QStringLiteral("\"%1\" is not a valid number").arg(text));
        }
        switch (field) {
        case F::Price:
            Price = value;
            break;
        case F::Turnover:
            Turnover = value;
            break;
        case F::StockQty:
            StockQty = value;
            break;
        default:
            SoldQty = value;
            break;
        }
        return;
    }
    case K::Boolean: {
        const QString t = text.trimmed();
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            SingleSale = true;
        else if (t.isEmpty() || t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            SingleSale = false;
        else
            refuse(field, QStringLiteral("\"%1\" is not a valid Boolean").arg(text));
        return;
    }
    case K::Text8:
    case K::Text:
        if (text.size() > info.size)
            refuse(field, QStringLiteral("\"%1\" is longer than %2 characters").arg(text).arg(info.size));
        if (info.kind == K::Text8 && !qn::app::fitsCodePage1251(text))
            refuse(field, QStringLiteral("\"%1\" holds a character outside code page 1251").arg(text));
        switch (field) {
        case F::VAT:
            VAT = text;
            break;
        case F::Name:
            Name = text;
            break;
        default:
            Barcode[static_cast<int>(field) - static_cast<int>(F::Barcode1)] = text;
            break;
        }
        return;
    }
}

QString TArticle::fieldText(TArticleField field) const
{
    auto intText = [](const std::optional<qint32> &v) { return v ? QString::number(*v) : QString(); };
    auto decText = [](const TDecimal4 &v) { return v ? qn::app::decimal4ToText(*v) : QString(); };
    switch (field) {
    case F::PLU:
        return intText(PLU);
    case F::VAT:
        return VAT;
    case F::Name:
        return Name;
    case F::Stock:
        return intText(Stock);
    case F::PriceType:
        return intText(PriceType);
    case F::Price:
        return decText(Price);
    case F::SingleSale:
        return SingleSale ? QStringLiteral("1") : QStringLiteral("0");
    case F::Turnover:
        return decText(Turnover);
    case F::StockQty:
        return decText(StockQty);
    case F::SoldQty:
        return decText(SoldQty);
    case F::Barcode1:
    case F::Barcode2:
    case F::Barcode3:
    case F::Barcode4:
        return Barcode[static_cast<int>(field) - static_cast<int>(F::Barcode1)];
    }
    return QString();
}
