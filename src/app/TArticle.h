// One article (PLU item) of the register and the description of its fields.
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

// The fields of an article in record order; also the column order of the grid.
enum class TArticleField : int {
    PLU,
    VAT,
    Name,
    Stock,
    PriceType,
    Price,
    SingleSale,
    Turnover,
    StockQty,
    SoldQty,
    Barcode1,
    Barcode2,
    Barcode3,
    Barcode4,
};
inline constexpr int ArticleFieldCount = 14;

enum class TArticleFieldKind { Integer, Text8, Text, Decimal, Boolean };

struct TArticleFieldInfo {
    TArticleField field;
    const char *name;  // field name
    const char *title; // column title, also the CSV header label
    TArticleFieldKind kind;
    int size;    // text fields: most characters
    int minimum; // integer fields: range (when minimum <= maximum)
    int maximum;
    int displayPlaces; // decimal fields: places shown in the grid
};

const TArticleFieldInfo &articleFieldInfo(TArticleField field);
const TArticleFieldInfo &articleFieldInfo(int column);

// A four-decimal fixed-point value: the number times 10000. Empty when not set.
using TDecimal4 = std::optional<qint64>;

// Cyrillic capital A, the default tax group.
inline const QString DefaultVat = QString(QChar(0x0410));

struct TArticle {
    std::optional<qint32> PLU = 1;
    QString VAT = DefaultVat;
    QString Name;
    std::optional<qint32> Stock = 1;
    std::optional<qint32> PriceType = 0;
    TDecimal4 Price;
    bool SingleSale = false;
    TDecimal4 Turnover;
    TDecimal4 StockQty = 0;
    TDecimal4 SoldQty = 0;
    std::array<QString, 4> Barcode;

    bool operator==(const TArticle &) const = default;

    // Assigns a field from text the way the table does for typed, read and
    // imported values: integer fields need a value in their range; decimal
    // fields take "." or "," as the decimal point (never both) and an empty
    // text leaves them empty; text fields refuse control characters and
    // characters the register cannot hold, and a VAT is a tax group letter.
    // Throws EFDException with a readable text when the value is refused; the
    // record is then unchanged.
    void setFieldText(TArticleField field, const QString &text);
    void setSingleSale(bool on) { SingleSale = on; }

    // The field as text: integers in decimal, decimals with as many places as
    // they need (at most four), Boolean as "1"/"0"; empty fields as "".
    QString fieldText(TArticleField field) const;
};

namespace qn::app {

// The value as plain text without trailing zeros ("12.5", "3", "0.0001").
QString decimal4ToText(qint64 value);

// Strict integer parse (optional sign, digits, blanks around); nullopt on failure.
std::optional<qint64> parseInteger(const QString &text);

// True when every character of `text` has a place in Windows-1251.
bool fitsCodePage1251(const QString &text);

// A character for a message: "é" (U+00E9); control, format and space
// characters only by their code (U+0009), so that nothing invisible or
// terminal-driving is printed.
QString describeCharacter(char32_t c);

// Why `text` cannot be stored in a text field, naming the first character
// that is refused and its position; empty when it can. Control characters are
// refused everywhere (a TAB would shift the register's fields); an article
// name must fit the register's code page, the other text fields Windows-1251.
QString refusedCharacter(const QString &text, bool registerName);

// The tax group letter of a VAT text: one Cyrillic capital letter; a Latin A
// or E is taken as the Cyrillic letter it looks like. Throws EFDException
// otherwise.
QString taxGroupLetter(const QString &text);

} // namespace qn::app
