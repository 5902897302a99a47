/*
 * Converts each article column between text and its typed value: kFields gives every column its
 * kind, length limit and integer range, and setFieldText checks a cell by that kind before storing
 * it, throwing EFDException on any refusal, while fieldText turns the stored value back into text.
 * The qn::app helpers parse integers, format decimals, test characters against code page 1251 or
 * the register's name set, and map tax group letters; setFieldText calls them in that order of
 * checks.
 */
#include "app/TArticle.h"

#include "app/EcrText.h"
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
    // The enum value is the row index, so kFields must list the columns in enum order.
    return kFields[static_cast<int>(field)];
}

const TArticleFieldInfo &articleFieldInfo(int column)
{
    // column must lie in 0 to ArticleFieldCount - 1; it is used as the index as it stands.
    return kFields[column];
}

namespace qn::app {

// Only an optional sign followed by ASCII digits is accepted, after trimming: "-0042" gives -42,
// while "+" alone, "" and "1e3" give nullopt.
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
        // Checked before the multiplication so that v * 10 + 9 can never exceed the qint64
        // maximum.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    return negative ? -v : v;
}

// The value is formatted with four decimals and the trailing zeros and point are dropped, so
// "1.2500" becomes "1.25" and "3.0000" becomes "3".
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

namespace {

// One character as text. QString::fromUcs4 would drop a U+FEFF at the start
// as a byte-order mark, and the character would vanish from the checks.
QString characterText(char32_t c)
{
    // Characters beyond U+FFFF need a surrogate pair in a QString.
    if (QChar::requiresSurrogates(c)) {
        const QChar pair[2] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
        return QString(pair, 2);
    }
    return QString(QChar(char16_t(c)));
}

} // namespace

QString describeCharacter(char32_t c)
{
    const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    // Controls, format characters and spaces would be invisible between quotes, so only their code
    // is shown: U+00A0 gives "U+00A0", while "ä" gives "\"ä\" (U+00E4)".
    if (QChar::category(c) == QChar::Other_Control || QChar::category(c) == QChar::Other_Format || QChar::isSpace(c))
        return code;
    return QStringLiteral("\"%1\" (%2)").arg(characterText(c), code);
}

// Returns the reason for the first refused character, or an empty text when every character
// passes.
QString refusedCharacter(const QString &text, bool registerName)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A surrogate pair is checked as one character; the position reported is the 1-based index
        // of UTF-16 units.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
        if (QChar::category(c) == QChar::Other_Control)
            return QStringLiteral("the control character %1 at position %2 is not allowed")
                .arg(describeCharacter(c))
                .arg(i + 1);
        // Register names are checked against the characters the register prints; other text only
        // has to fit code page 1251.
        if (registerName) {
            if (isEcrNameChar(c))
                continue;
            QString why = QStringLiteral("%1 at position %2 is not in the register's code page")
                              .arg(describeCharacter(c))
                              .arg(i + 1);
            // For one of the displaced 1251 letters the message also names the letter the register
            // would print instead.
            if (const char16_t shown = ecrLetterInPlaceOf(c))
                why += QStringLiteral(" (the register prints its byte as \"%1\")").arg(QChar(shown));
            return why;
        }
        if (c >= 0x80 && !fitsCodePage1251(characterText(c)))
            return QStringLiteral("%1 at position %2 is not in code page 1251").arg(describeCharacter(c)).arg(i + 1);
    }
    return QString();
}

QString taxGroupLetter(const QString &text)
{
    // Latin capitals that look exactly like the Cyrillic tax group letters.
    static const struct {
        char16_t latin, cyrillic;
    } kLookAlikes[] = {{u'A', u'\u0410'}, {u'E', u'\u0415'}};
    const QString t = text.trimmed();
    // Latin A and E become their Cyrillic look-alikes; any other single Cyrillic capital is kept
    // as it is. Lowercase or Latin letters other than A and E, and longer texts, fall through to
    // the refusal.
    if (t.size() == 1) {
        for (const auto &l : kLookAlikes)
            if (t[0] == QChar(l.latin))
                return QString(QChar(l.cyrillic));
        if (t[0].script() == QChar::Script_Cyrillic && t[0].isUpper() && t[0].isLetter())
            return t;
    }
    if (t.isEmpty())
        throw EFDException(QStringLiteral("Field \"VAT\": a value is needed"));
    throw EFDException(
        QStringLiteral("Field \"VAT\": \"%1\" is not a tax group; it is one Cyrillic capital letter, as А, Ђ or Е")
            .arg(t));
}

} // namespace qn::app

void TArticle::setFieldText(TArticleField field, const QString &text)
{
    const TArticleFieldInfo &info = articleFieldInfo(field);
    // Each kind has its own checks, and every refusal leaves the article unchanged, because a
    // value is stored only after all of its checks have passed.
    switch (info.kind) {
    case K::Integer: {
        std::optional<qint32> value;
        // The register needs every one of them: an empty cell would be sent as 0.
        if (text.trimmed().isEmpty())
            refuse(field, QStringLiteral("a value is needed"));
        {
            const auto v = qn::app::parseInteger(text);
            if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
                refuse(field, QStringLiteral("\"%1\" is not a valid integer").arg(text));
            // The table's range applies after the qint32 check: a PLU of 24001 is refused as
            // "outside the range 1 to 24000", and a Stock group of 0 as outside 1 to 99.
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
            // PriceType is the only other Integer column in kFields.
            PriceType = value;
            break;
        }
        return;
    }
    case K::Decimal: {
        TDecimal4 value;
        // An empty decimal cell stores an empty TDecimal4 rather than zero.
        if (!text.trimmed().isEmpty()) {
            // A comma is the decimal point as typed on a Serbian keyboard; a
            // second separator would be a thousands separator, which is not
            // guessed at.
            if (text.count(u'.') + text.count(u',') > 1)
                refuse(field, QStringLiteral("\"%1\" has more than one decimal separator; write the number without "
                                             "thousands separators, as 1234.50")
                                  .arg(text));
            value = qn::dec4::parse(QString(text).replace(u',', u'.'));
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
        // An empty cell means false; "1", "0", "true" and "false" are accepted in any letter case.
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            SingleSale = true;
        else if (t.isEmpty() || t == u"0" || t.compare(u"false", Qt::CaseInsensitive) == 0)
            SingleSale = false;
        else
            refuse(field, QStringLiteral("\"%1\" is not a valid Boolean").arg(text));
        return;
    }
    case K::Text8:
    case K::Text: {
        // A letter typed or pasted as a base letter and a combining mark is the
        // one precomposed letter the register knows.
        const QString t = info.kind == K::Text ? text.normalized(QString::NormalizationForm_C) : text;
        if (const QString bad = qn::app::refusedCharacter(t, info.kind == K::Text); !bad.isEmpty())
            refuse(field, bad);
        // VAT skips the length check because taxGroupLetter already demands exactly one letter.
        if (field == F::VAT) {
            VAT = qn::app::taxGroupLetter(t);
            return;
        }
        // The length counts UTF-16 units after normalisation, so a 41-character Name is refused.
        if (t.size() > info.size)
            refuse(field, QStringLiteral("\"%1\" is longer than %2 characters").arg(t).arg(info.size));
        switch (field) {
        case F::Name:
            Name = t;
            break;
        default:
            // This relies on Barcode1 to Barcode4 being consecutive in the enum, mapping them to
            // Barcode[0] to Barcode[3].
            Barcode[static_cast<int>(field) - static_cast<int>(F::Barcode1)] = t;
            break;
        }
        return;
    }
    }
}

QString TArticle::fieldText(TArticleField field) const
{
    // Unset integers and decimals give an empty text, so a row read back writes empty cells for
    // them; SingleSale always gives "1" or "0".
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
