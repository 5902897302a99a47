#include "app/ArticleCsv.h"

#include "app/EcrText.h"
#include "errors/TErrContainer.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"

#include <QFile>
#include <QStringDecoder>

namespace qn::app {

namespace {

using F = TArticleField;

// Cleaning steps of one column, applied in this order.
enum TClean : unsigned {
    CommaToPoint = 1,
    StripQuotes = 2,
    DropBlank = 4,
    Win1251RoundTrip = 8, // old layout names
};

struct TCsvColumn {
    int field; // TArticleField, or -1 for a column that is not used
    unsigned clean;
    const char16_t *deflt; // default when empty, nullptr for none
};

constexpr int kUnused = -1;

// clang-format off
const TCsvColumn kOldColumns[] = {
    {int(F::PLU),       StripQuotes | DropBlank,                nullptr},
    {int(F::Name),      StripQuotes | Win1251RoundTrip,         nullptr},
    {int(F::Price),     CommaToPoint | StripQuotes | DropBlank, u"0"},
    {int(F::PriceType), StripQuotes,                            u"0"},
    {int(F::Barcode1),  StripQuotes | DropBlank,                nullptr},
    {int(F::Barcode2),  StripQuotes | DropBlank,                nullptr},
    {kUnused,           0,                                      nullptr},
    {int(F::VAT),       StripQuotes | DropBlank,                u"\u0410"},
};

// Also the export's column order; the header labels are the fields' titles.
const TCsvColumn kNewColumns[] = {
    {int(F::PLU),        StripQuotes | DropBlank,                nullptr},
    {int(F::Name),       StripQuotes,                            nullptr},
    {int(F::VAT),        StripQuotes | DropBlank,                u"1"},
    {int(F::Stock),      StripQuotes | DropBlank,                u"1"},
    {int(F::PriceType),  StripQuotes,                            u"0"},
    {int(F::Price),      CommaToPoint | StripQuotes | DropBlank, u"0"},
    {int(F::SingleSale), StripQuotes | DropBlank,                u"1"},
    {int(F::Turnover),   CommaToPoint | StripQuotes | DropBlank, u"0"},
    {int(F::SoldQty),    CommaToPoint | StripQuotes | DropBlank, u"0"},
    {int(F::StockQty),   CommaToPoint | StripQuotes | DropBlank, u"0"},
    {int(F::Barcode1),   StripQuotes | DropBlank,                nullptr},
    {int(F::Barcode2),   StripQuotes | DropBlank,                nullptr},
    {int(F::Barcode3),   StripQuotes | DropBlank,                nullptr},
    {int(F::Barcode4),   StripQuotes | DropBlank,                nullptr},
};

// Tax group numbers of the old layout and their letters.
const struct { int number; char16_t letter; } kOldVatNumbers[] = {
    {1, u'\u0410'}, // А
    {4, u'\u0402'}, // Ђ
    {5, u'\u0415'}, // Е
};
// clang-format on

QString clean(QString t, const TCsvColumn &c)
{
    if (c.clean & CommaToPoint) {
        const qsizetype i = t.indexOf(u',');
        if (i >= 0)
            t[i] = u'.';
    }
    if (c.clean & StripQuotes) {
        if (t.startsWith(u'"'))
            t.remove(0, 1);
        if (t.endsWith(u'"'))
            t.chop(1);
    }
    if (c.clean & Win1251RoundTrip)
        t = importStrToUTF(qn::cp::encode(t, 1251));
    if (c.clean & DropBlank) {
        const qsizetype i = t.indexOf(u' ');
        if (i >= 0)
            t.remove(i, 1);
    }
    if (c.deflt && t.trimmed().isEmpty())
        t = QString::fromUtf16(c.deflt);
    return t;
}

QString quoted(const QString &v)
{
    return QLatin1Char('"') + v + QLatin1String("\";");
}

QString decimalText(const TDecimal4 &v, int places)
{
    return qn::dec4::format(v.value_or(0), places);
}

} // namespace

QStringList decodeCsvLines(const QByteArray &bytes, TCsvLayout layout)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    } else if (layout == TCsvLayout::Old && (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        text = decoder.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
    } else if (layout == TCsvLayout::Old) {
        text = qn::cp::decode(bytes, 1251);
    } else {
        text = QString::fromUtf8(bytes);
    }
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QStringList loadCsvLines(const QString &fileName, TCsvLayout layout)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFDException(QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EFDException(QStringLiteral("Cannot read file \"%1\": %2").arg(fileName, f.errorString()));
    return decodeCsvLines(bytes, layout);
}

TArticle parseCsvLine(const QString &line, TCsvLayout layout)
{
    const TCsvColumn *columns = layout == TCsvLayout::Old ? kOldColumns : kNewColumns;
    const int columnCount = layout == TCsvLayout::Old ? int(std::size(kOldColumns)) : int(std::size(kNewColumns));
    TArticle a;
    qsizetype pos = 0;
    for (int col = 0; col < columnCount; ++col) {
        // Every ";" separates, quotes or not; missing columns read as empty.
        QString raw;
        if (pos <= line.size()) {
            qsizetype end = line.indexOf(u';', pos);
            if (end < 0)
                end = line.size();
            raw = line.mid(pos, end - pos);
            pos = end + 1;
        }
        const TCsvColumn &c = columns[col];
        if (c.field == kUnused)
            continue;
        const auto field = static_cast<TArticleField>(c.field);
        const QString t = clean(raw, c);
        if (field == F::SingleSale) {
            a.SingleSale = t == u"1";
            continue;
        }
        a.setFieldText(field, t);
        if (layout == TCsvLayout::Old && field == F::VAT)
            if (const auto n = parseInteger(a.VAT))
                for (const auto &m : kOldVatNumbers)
                    if (m.number == *n)
                        a.VAT = QString(QChar(m.letter));
    }
    return a;
}

QString csvHeaderLine()
{
    QString s;
    for (const TCsvColumn &c : kNewColumns)
        s += quoted(QString::fromLatin1(articleFieldInfo(c.field).title));
    return s;
}

QString csvRowLine(const TArticle &a)
{
    QString s;
    s.reserve(128);
    for (const TCsvColumn &c : kNewColumns) {
        const auto field = static_cast<TArticleField>(c.field);
        switch (field) {
        case F::Price:
            s += quoted(decimalText(a.Price, 2));
            break;
        case F::Turnover:
            s += quoted(decimalText(a.Turnover, 2));
            break;
        case F::SoldQty:
            s += quoted(decimalText(a.SoldQty, 3));
            break;
        case F::StockQty:
            s += quoted(decimalText(a.StockQty, 3));
            break;
        default:
            s += quoted(a.fieldText(field));
            break;
        }
    }
    return s;
}

QByteArray csvFileBytes(const QStringList &lines)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace qn::app
