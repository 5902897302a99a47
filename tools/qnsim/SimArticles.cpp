/*
 * Holds the simulator's article memory and moves it to and from a semicolon-separated article
 * file. Money and quantities are kept as integers scaled by 100 or 1000, converted by parseFixed
 * and formatFixed. TSimArticleStore keeps articles in a map keyed by PLU, so listing, range
 * lookups and the written file all follow ascending PLU order and a PLU appears at most once.
 * Loading parses every line into a temporary map and replaces the store only if all lines pass;
 * csvText writes quoted, semicolon-terminated fields that the loader's column splitter reads back.
 */
#include "qnsim/SimArticles.h"

#include "qnsim/SimCodePage.h"

#include <QFile>
#include <QSaveFile>

namespace qnsim {

// Parses an optionally signed decimal into an integer scaled by 10^places. Any other character, a
// text with no digits at all, or more than 15 whole digits is rejected; the 15-digit limit keeps
// the scaled value within qint64 for the two or three places used here. Example with places 2:
// "12.3" gives 1230, "-.5" gives -50, "1,5" fails.
std::optional<qint64> parseFixed(const QByteArray &text, int places)
{
    const QByteArray t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        negative = t[i++] == '-';
    QByteArray whole, frac;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        whole.append(t[i++]);
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9')
            frac.append(t[i++]);
    }
    if (i != t.size() || (whole.isEmpty() && frac.isEmpty()) || whole.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (char c : whole)
        value = value * 10 + (c - '0');
    for (int k = 0; k < places; ++k)
        value = value * 10 + (k < frac.size() ? frac[k] - '0' : 0);
    if (frac.size() > places) {
        // Round the dropped digits half to even.
        const QByteArray rest = frac.mid(places);
        const int first = rest[0] - '0';
        // tail is true when any dropped digit after the first is non-zero. With places 2: "1.235"
        // gives 123, then first is 5 with no tail and 123 is odd, so 124; "1.245" stays 124;
        // "1.2451" becomes 125.
        const bool tail = rest.mid(1).count('0') != rest.size() - 1;
        if (first > 5 || (first == 5 && (tail || (value % 2) != 0)))
            ++value;
    }
    return negative ? -value : value;
}

QByteArray formatFixed(qint64 value, int places)
{
    // Works on the magnitude and prepends the sign. Examples: 1234 with 2 places gives "12.34", -5
    // with 3 places gives "-0.005", and places 0 gives no point.
    const bool negative = value < 0;
    const quint64 v = negative ? quint64(-value) : quint64(value);
    quint64 scale = 1;
    for (int k = 0; k < places; ++k)
        scale *= 10;
    QByteArray out = negative ? "-" : "";
    out += QByteArray::number(v / scale);
    if (places > 0)
        out += '.' + QByteArray::number(v % scale).rightJustified(places, '0');
    return out;
}

QString TSimArticle::nameText() const
{
    // Name and VAT are stored in register encoding; the text accessors convert through
    // fromRegister and toRegister.
    return fromRegister(name);
}
void TSimArticle::setNameText(const QString &text)
{
    name = toRegister(text);
}
QString TSimArticle::vatText() const
{
    return fromRegister(vat);
}
void TSimArticle::setVatText(const QString &text)
{
    vat = toRegister(text);
}

bool TSimArticle::operator==(const TSimArticle &o) const
{
    // Compares every field, including all four barcodes.
    for (int i = 0; i < 4; ++i)
        if (barcode[i] != o.barcode[i])
            return false;
    return plu == o.plu && vat == o.vat && name == o.name && stock == o.stock && priceType == o.priceType &&
           price == o.price && singleSale == o.singleSale && turnover == o.turnover && soldQty == o.soldQty &&
           stockQty == o.stockQty;
}

const TSimArticle *TSimArticleStore::find(int plu) const
{
    // The pointer stays valid only until the map is next changed.
    auto it = fItems.find(plu);
    return it == fItems.end() ? nullptr : &it->second;
}

int TSimArticleStore::firstFrom(int from) const
{
    // 0 means none. With PLUs 3 and 7: firstFrom(4) is 7, firstFrom(8) is 0, lastUpTo(6) is 3,
    // lastUpTo(2) is 0.
    auto it = fItems.lower_bound(from);
    return it == fItems.end() ? 0 : it->first;
}

int TSimArticleStore::lastUpTo(int to) const
{
    auto it = fItems.upper_bound(to);
    if (it == fItems.begin())
        return 0;
    return std::prev(it)->first;
}

QList<TSimArticle> TSimArticleStore::all() const
{
    QList<TSimArticle> out;
    out.reserve(int(fItems.size()));
    for (const auto &kv : fItems)
        out.append(kv.second);
    return out;
}

void TSimArticleStore::setAll(const QList<TSimArticle> &items)
{
    // When items holds a PLU twice, the later one wins.
    fItems.clear();
    for (const auto &a : items)
        fItems[a.plu] = a;
}

// ---- article file ---------------------------------------------------------

namespace {

// Column order of the export layout with its header labels.
constexpr const char *kHeader[] = {"PLU",      "Name",        "VAT",      "Stock group", "PriceType",
                                   "Price",    "Single Sale", "Turnover", "Sold Qty",    "Stock Qty",
                                   "Barcode1", "Barcode2",    "Barcode3", "Barcode4"};

enum Clean { CommaToPoint = 1, StripQuotes = 2, DropBlank = 4 };

// Steps run in order: comma, then quotes, then blank. Each touches only the first comma and the
// first blank, and at most one quote at each end. The default replaces a result that is blank
// after trimming; a null default means none. Example with all three steps: "\"1 234,5\"" becomes
// "1234.5".
QString clean(QString s, int steps, const QString &defaultValue = {})
{
    if (steps & CommaToPoint) {
        const int comma = s.indexOf(QChar(','));
        if (comma >= 0)
            s[comma] = QChar('.');
    }
    if (steps & StripQuotes) {
        if (s.startsWith(QChar('"')))
            s.remove(0, 1);
        if (s.endsWith(QChar('"')))
            s.chop(1);
    }
    if (steps & DropBlank) {
        const int blank = s.indexOf(QChar(' '));
        if (blank >= 0)
            s.remove(blank, 1);
    }
    if (!defaultValue.isNull() && s.trimmed().isEmpty())
        s = defaultValue;
    return s;
}

// Trims, then accepts only a whole number within low..high inclusive; out is left unchanged on
// failure.
bool toInt(const QString &s, int low, int high, int &out)
{
    bool ok = false;
    const int v = s.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// The usual CSV rule: in a quoted field a doubled quote is one quote and a
// single quote closes it, followed by ";" or the line end. False for a line
// that breaks it. Quoted values come back with their outer quotes.
bool splitStrictly(const QString &line, QStringList &cols)
{
    // Example: "a""b";c (with an outer quote before a) gives a quoted a"b and c; a field such as
    // "a"b fails because its closing quote is followed by b. A trailing ";" yields no empty last
    // field, while ";;" yields an empty one.
    const int n = line.size();
    int pos = 0;
    while (pos < n) {
        int end;
        if (line[pos] == QChar('"')) {
            QString value;
            int i = pos + 1;
            for (;;) {
                if (i >= n)
                    return false;
                if (line[i] != QChar('"')) {
                    value += line[i++];
                } else if (i + 1 < n && line[i + 1] == QChar('"')) {
                    value += QChar('"');
                    i += 2;
                } else {
                    break;
                }
            }
            end = i + 1;
            if (end < n && line[end] != QChar(';'))
                return false;
            cols.append(QChar('"') + value + QChar('"'));
        } else {
            end = line.indexOf(QChar(';'), pos);
            if (end < 0)
                end = n;
            cols.append(line.mid(pos, end - pos));
        }
        pos = end + 1;
    }
    return true;
}

// The columns of a line: the usual CSV rule, or for files written before
// quotes were doubled, a quoted field runs to the first quote followed by ";"
// or the line end. Quoted values come back with their outer quotes for
// clean() to strip. Other fields end at the next ";".
QStringList splitColumns(const QString &line)
{
    QStringList cols;
    if (splitStrictly(line, cols))
        return cols;
    cols.clear();
    const int n = line.size();
    int pos = 0;
    while (pos < n) {
        int end = -1;
        QString value;
        if (line[pos] == QChar('"')) {
            for (int i = pos + 1; i < n;) {
                if (line[i] != QChar('"')) {
                    value += line[i++];
                    continue;
                }
                // Counts the run of quotes; the run closes the field when it reaches ";" or the
                // line end, and its last quote is then the closing one. An even number of inner
                // quotes counts as doubled and is halved, an odd number is kept. Example: "12"
                // screen";5 gives the value 12" screen and then 5.
                int run = 0;
                while (i + run < n && line[i + run] == QChar('"'))
                    ++run;
                const bool closing = i + run == n || line[i + run] == QChar(';');
                const int inner = closing ? run - 1 : run;
                value += QString(inner % 2 == 0 ? inner / 2 : inner, QChar('"'));
                i += run;
                if (closing) {
                    end = i;
                    break;
                }
            }
        }
        // end stays -1 when a quoted field never closes, and the field is then read as plain text
        // up to the next ";".
        if (end >= 0) {
            cols.append(QChar('"') + value + QChar('"'));
        } else {
            end = line.indexOf(QChar(';'), pos);
            if (end < 0)
                end = n;
            cols.append(line.mid(pos, end - pos));
        }
        pos = end + 1;
    }
    return cols;
}

// Blank lines and lines of separators only, as spreadsheets add at the end.
bool isEmptyLine(const QString &line)
{
    // An empty line also counts as empty.
    for (const QChar c : line)
        if (c != QChar(' ') && c != QChar(';') && c != QChar('"') && c != QChar('\t'))
            return false;
    return true;
}

bool parseLine(const QString &line, TSimArticle &a, QString &why)
{
    // Missing trailing columns are padded with empty strings, so their defaults apply: stock group
    // 1, price type 0, decimals 0, single sale 1. The PLU and the name have no default, so an
    // empty PLU fails. The name and barcode limits count characters before conversion to register
    // encoding.
    QStringList cols = splitColumns(line);
    while (cols.size() < 14)
        cols.append(QString());

    const QString plu = clean(cols[0], StripQuotes | DropBlank);
    if (!toInt(plu, 1, kMaxPlu, a.plu)) {
        why = QStringLiteral("PLU \"%1\" is not a number from 1 to %2").arg(plu).arg(kMaxPlu);
        return false;
    }
    const QString name = clean(cols[1], StripQuotes);
    if (name.size() > 40) {
        why = QStringLiteral("name is longer than 40 characters");
        return false;
    }
    a.setNameText(name);
    // After cleaning, VAT must be exactly one character; a blank field takes the fixed default.
    const QString vat = clean(cols[2], StripQuotes | DropBlank, QString(QChar(0x0410)));
    if (vat.size() != 1) {
        why = QStringLiteral("VAT \"%1\" is not one letter").arg(vat);
        return false;
    }
    a.setVatText(vat);
    const QString stock = clean(cols[3], StripQuotes | DropBlank, QStringLiteral("1"));
    if (!toInt(stock, 1, 99, a.stock)) {
        why = QStringLiteral("stock group \"%1\" is not a number from 1 to 99").arg(stock);
        return false;
    }
    const QString priceType = clean(cols[4], StripQuotes, QStringLiteral("0"));
    if (!toInt(priceType, 0, 1, a.priceType)) {
        why = QStringLiteral("price type \"%1\" is not 0 or 1").arg(priceType);
        return false;
    }
    // Columns 5, 7, 8 and 9 hold fixed-point values with two or three places; column 6, single
    // sale, lies between them and is read after the loop.
    struct Decimal {
        int column;
        qint64 *target;
        int places;
        const char *label;
    } decimals[] = {{5, &a.price, 2, "price"},
                    {7, &a.turnover, 2, "turnover"},
                    {8, &a.soldQty, 3, "sold quantity"},
                    {9, &a.stockQty, 3, "stock quantity"}};
    for (const Decimal &d : decimals) {
        const QString text = clean(cols[d.column], CommaToPoint | StripQuotes | DropBlank, QStringLiteral("0"));
        const auto v = parseFixed(text.toLatin1(), d.places);
        // QString::fromUtf8 puts the replacement character where the file had invalid UTF-8 bytes,
        // so such a field is rejected as well.
        if (!v || text.contains(QChar(QChar::ReplacementCharacter))) {
            why = QStringLiteral("%1 \"%2\" is not a number").arg(QLatin1String(d.label), text);
            return false;
        }
        *d.target = *v;
    }
    // Only exactly "1" marks single sale; a blank field defaults to "1", and anything else, such
    // as "0" or "yes", means false.
    a.singleSale = clean(cols[6], StripQuotes | DropBlank, QStringLiteral("1")) == QLatin1String("1");
    for (int i = 0; i < 4; ++i) {
        const QString code = clean(cols[10 + i], StripQuotes | DropBlank);
        if (code.size() > 13) {
            why = QStringLiteral("barcode %1 is longer than 13 characters").arg(i + 1);
            return false;
        }
        a.barcode[i] = toRegister(code);
    }
    return true;
}

QByteArray quoted(QByteArray value)
{
    // Inner quotes are doubled and the separator is appended, so every field, the last of a row
    // included, ends with ";". splitStrictly reads this back because a trailing ";" adds no extra
    // field.
    value.replace("\"", "\"\"");
    return '"' + value + "\";";
}

} // namespace

bool TSimArticleStore::loadCsv(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray content = f.readAll();
    QString why;
    if (!loadCsvText(content, &why)) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    }
    return true;
}

bool TSimArticleStore::loadCsvText(const QByteArray &content, QString *error)
{
    // A leading U+FEFF is dropped so the first header label is not disturbed; the header line
    // itself is skipped without being checked.
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QChar('\n'));
    std::map<int, TSimArticle> items;
    for (int i = 1; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QChar('\r')))
            line.chop(1);
        if (isEmptyLine(line))
            continue;
        TSimArticle a;
        QString why;
        if (!parseLine(line, a, why)) {
            if (error)
                *error = QStringLiteral("line %1: %2").arg(i + 1).arg(why);
            return false;
        }
        // A repeated PLU keeps the later line. The store is replaced only after the loop, so a
        // failing file leaves it as it was.
        items[a.plu] = a;
    }
    fItems = std::move(items);
    return true;
}

QByteArray TSimArticleStore::csvText() const
{
    QByteArray out = "\xEF\xBB\xBF";
    for (const char *label : kHeader)
        out += quoted(label);
    out += "\r\n";
    // Rows follow ascending PLU order, and the decimals are written with the same places parseLine
    // reads.
    for (const auto &kv : fItems) {
        const TSimArticle &a = kv.second;
        out += quoted(QByteArray::number(a.plu));
        out += quoted(a.nameText().toUtf8());
        out += quoted(a.vatText().toUtf8());
        out += quoted(QByteArray::number(a.stock));
        out += quoted(QByteArray::number(a.priceType));
        out += quoted(formatFixed(a.price, 2));
        out += quoted(a.singleSale ? "1" : "0");
        out += quoted(formatFixed(a.turnover, 2));
        out += quoted(formatFixed(a.soldQty, 3));
        out += quoted(formatFixed(a.stockQty, 3));
        for (const QByteArray &code : a.barcode)
            out += quoted(fromRegister(code).toUtf8());
        out += "\r\n";
    }
    return out;
}

bool TSimArticleStore::saveCsv(const QString &path, QString *error) const
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file unchanged.
    if (!f.open(QIODevice::WriteOnly) || f.write(csvText()) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

} // namespace qnsim
