/*
 * Reads and writes article CSV files in an old and a new column layout. readCsvDevice makes two
 * passes over a seekable device through TLineSource, which cuts the bytes into lines without ever
 * holding the whole file. The first pass checks line lengths and the data row count, and tests
 * whether the high bytes are valid UTF-8, which settles the encoding. The second pass decodes each
 * line, splits it with splitCsvLine and builds an article with parseCsvLine, which works from the
 * column tables and their cleaning steps. Export goes the other way: csvHeaderLine and csvRowLine
 * quote each value in the new layout's order, and csvFileBytes joins the lines as UTF-8 with a
 * byte-order mark and CR LF.
 */
#include "app/ArticleCsv.h"

#include "app/EcrText.h"
#include "errors/TErrContainer.h"
#include "misc/CodePages.h"
#include "misc/FormatSettings.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

namespace qn::app {

namespace {

using F = TArticleField;

// Cleaning steps of one column, applied in this order.
enum TClean : unsigned {
    // Only the first comma is replaced, so "12,50" becomes "12.50" and "1,234,5" becomes
    // "1.234,5".
    CommaToPoint = 1,
    StripQuotes = 2,
    DropBlank = 4,
};

// One position of a layout: which article field it fills, which TClean bits apply to it, and what
// text replaces an empty value.
struct TCsvColumn {
    int field; // TArticleField, or -1 for a column that is not used
    unsigned clean;
    const char16_t *deflt; // default when empty, nullptr for none
};

constexpr int kUnused = -1;

// clang-format off
const TCsvColumn kOldColumns[] = {
    {int(F::PLU),       StripQuotes | DropBlank,                nullptr},
    {int(F::Name),      StripQuotes,                            nullptr},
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
    {int(F::VAT),        StripQuotes | DropBlank,                u"\u0410"},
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

// The fields a missing value of which the import fills in and reports.
bool countsDefault(TArticleField f)
{
    // Only these three fields count towards defaultedRows. Price, Turnover and the quantities also
    // fall back to "0", but nothing reports it.
    return f == F::VAT || f == F::Stock || f == F::PriceType;
}

// Applies the column's steps in order to one field's text; for example, an unquoted PLU field `"1
// 2"` loses its quotes and then its first space, giving "12". The function can set defaulted but
// never clears it, so the caller collects the flag across all columns of a line.
QString clean(const TCsvField &field, const TCsvColumn &c, bool &defaulted)
{
    QString t = field.text;
    const bool text = articleFieldInfo(c.field).kind == TArticleFieldKind::Text ||
                      articleFieldInfo(c.field).kind == TArticleFieldKind::Text8;
    if (c.clean & CommaToPoint) {
        const qsizetype i = t.indexOf(u',');
        if (i >= 0)
            t[i] = u'.';
    }
    // A quoted field has lost its quotes already; what it holds is the value.
    if ((c.clean & StripQuotes) && !field.quoted) {
        if (t.startsWith(u'"'))
            t.remove(0, 1);
        if (t.endsWith(u'"'))
            t.chop(1);
    }
    // Only the first space is removed, so "1 234 567" becomes "1234 567". A quoted field of Text
    // or Text8 kind keeps all its spaces.
    if ((c.clean & DropBlank) && !(field.quoted && text)) {
        const qsizetype i = t.indexOf(u' ');
        if (i >= 0)
            t.remove(i, 1);
    }
    // A value of blanks only counts as empty and takes the default.
    if (c.deflt && t.trimmed().isEmpty()) {
        t = QString::fromUtf16(c.deflt);
        if (countsDefault(static_cast<TArticleField>(c.field)))
            defaulted = true;
    }
    return t;
}

// Doubles each inner quote and appends the separator, so a"b is written as "a""b";. Every value,
// the last of a line included, ends with ";", which the split reads back without adding an extra
// field.
QString quoted(QString v)
{
    v.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + v + QLatin1String("\";");
}

// An empty value is written as 0 with the given number of decimals.
QString decimalText(const TDecimal4 &v, int places)
{
    return qn::dec4::format(v.value_or(0), places);
}

} // namespace

// --- Lines of a file ---------------------------------------------------------

namespace {

constexpr int kUtf16 = 1200;

// How the bytes of a file are cut into lines and decoded.
struct TFileEncoding {
    int codePage = 0;       // 1250, 1251, kUtf8 or kUtf16
    int unit = 1;           // bytes per code unit
    bool bigEndian = false; // UTF-16 only
    // Number of leading byte-order-mark bytes that TLineSource skips before the first line.
    int bomBytes = 0;
};

// Reads a device line by line (CR LF, LF or CR) without ever holding more
// than one line and one read chunk; a line longer than the limit is reported
// as soon as the limit is passed.
class TLineSource {
public:
    enum Status { Line, End, TooLong, ReadError };

    // The byte-order mark is dropped from the first bytes read, so the device must be positioned
    // at its start.
    TLineSource(QIODevice &in, const TFileEncoding &enc) : fIn(in), fUnit(enc.unit), fBigEndian(enc.bigEndian)
    {
        fSkip = enc.bomBytes;
    }

    // The number of the line last returned, or of the line found too long.
    qint64 number() const { return fNumber; }

    // Returns one line without its end marker. CR LF counts as one end, and a lone CR or LF as one
    // end each, so "a\n\nb" gives "a", "" and "b". scan remembers where the search stopped, so
    // bytes already searched are not searched again after more bytes are read.
    Status next(QByteArray &line)
    {
        qsizetype scan = fPos;
        for (;;) {
            const qsizetype n = fBuf.size();
            qsizetype i = scan;
            while (i + fUnit <= n && !isLineEnd(i))
                i += fUnit;
            if (i + fUnit <= n) {
                // The limit is counted in bytes from the line's start, so in UTF-16 it allows half
                // as many characters. The number is raised so that number() names the offending
                // line.
                if (i - fPos > kCsvMaxLineBytes) {
                    ++fNumber;
                    return TooLong;
                }
                // A CR at the end of what is buffered may be the first half of CR LF.
                if (unitAt(i) == u'\r' && i + 2 * fUnit > n && !fEof) {
                    scan = i;
                } else {
                    line = fBuf.mid(fPos, i - fPos);
                    qsizetype after = i + fUnit;
                    if (unitAt(i) == u'\r' && after + fUnit <= n && unitAt(after) == u'\n')
                        after += fUnit;
                    fPos = after;
                    ++fNumber;
                    return Line;
                }
            } else {
                // More than the limit is buffered with no line end in it, so the read stops here.
                // This keeps the buffer to about one line plus one chunk.
                if (n - fPos > kCsvMaxLineBytes) {
                    ++fNumber;
                    return TooLong;
                }
                // At the end of the file, any remaining bytes form a last line without an end
                // marker. End comes only when nothing is left, so a file that ends in a line end
                // gives no extra empty line.
                if (fEof) {
                    if (fPos >= n)
                        return End;
                    line = fBuf.mid(fPos);
                    fPos = n;
                    ++fNumber;
                    return Line;
                }
                scan = i;
            }
            // Read more, dropping what has been handed out.
            fBuf.remove(0, fPos);
            scan -= fPos;
            fPos = 0;
            const qsizetype old = fBuf.size();
            fBuf.resize(old + kChunk);
            const qint64 got = fIn.read(fBuf.data() + old, kChunk);
            fBuf.resize(old + qMax<qint64>(got, 0));
            if (got < 0)
                return ReadError;
            if (got == 0)
                fEof = true;
            // The byte-order mark may span several reads. scan restarts at 0 because the start of
            // the buffer has moved.
            if (fSkip > 0) {
                const qsizetype drop = qMin<qsizetype>(fSkip, fBuf.size());
                fBuf.remove(0, drop);
                fSkip -= int(drop);
                scan = 0;
            }
        }
    }

private:
    static constexpr qint64 kChunk = 64 * 1024;

    // The caller ensures that a whole unit is buffered at i. Two bytes are combined by the file's
    // byte order, so 0A 00 read little-endian is U+000A.
    char16_t unitAt(qsizetype i) const
    {
        const auto b0 = static_cast<unsigned char>(fBuf[i]);
        if (fUnit == 1)
            return b0;
        const auto b1 = static_cast<unsigned char>(fBuf[i + 1]);
        return fBigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    }
    bool isLineEnd(qsizetype i) const
    {
        const char16_t u = unitAt(i);
        return u == u'\n' || u == u'\r';
    }

    QIODevice &fIn;
    int fUnit;
    bool fBigEndian;
    int fSkip = 0;
    QByteArray fBuf;
    qsizetype fPos = 0;
    bool fEof = false;
    qint64 fNumber = 0;
};

// Only up to three leading bytes decide the encoding. A byte-order mark wins; without one, the new
// layout means UTF-8 and the old layout means the code page given in the options.
TFileEncoding encodingOfStart(const QByteArray &start, TCsvLayout layout, const TCsvReadOptions &options)
{
    TFileEncoding e;
    if (start.startsWith("\xEF\xBB\xBF")) {
        e.codePage = qn::cp::kUtf8;
        e.bomBytes = 3;
    } else if (start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF")) {
        e.codePage = kUtf16;
        e.unit = 2;
        e.bigEndian = start.startsWith("\xFE\xFF");
        e.bomBytes = 2;
    } else if (layout == TCsvLayout::New) {
        e.codePage = qn::cp::kUtf8;
    } else {
        e.codePage = options.oldCodePage; // UTF-8 may still be recognised
    }
    return e;
}

bool isValidUtf8(const QByteArray &bytes)
{
    // The decoder is stateless, so any invalid sequence in the line marks the whole line as
    // invalid. Line ends are ASCII, so a valid multi-byte sequence never spans two lines.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString ignored = decoder.decode(bytes);
    Q_UNUSED(ignored);
    return !decoder.hasError();
}

bool hasHighBytes(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

QString decodeLine(const QByteArray &bytes, const TFileEncoding &e)
{
    switch (e.codePage) {
    case qn::cp::kUtf8:
        return QString::fromUtf8(bytes);
    case kUtf16: {
        QStringDecoder decoder(e.bigEndian ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE,
                               QStringDecoder::Flag::Stateless);
        return decoder.decode(bytes);
    }
    case 1251:
        // The register's own bytes: DA is Đ there, not Ъ.
        return ecrToUTF(bytes);
    default:
        return qn::cp::decode(bytes, e.codePage);
    }
}

// A line that holds no article, judged on its bytes without knowing the code
// page yet: every 8-bit page and UTF-8 agree on ASCII.
bool isEmptyLineBytes(const QByteArray &bytes, const TFileEncoding &e)
{
    // UTF-16 bytes are not ASCII, so they must be decoded first. In an 8-bit line, any high byte
    // makes the line count as not empty.
    if (e.unit == 2)
        return isEmptyCsvLine(decodeLine(bytes, e));
    return !hasHighBytes(bytes) && isEmptyCsvLine(QString::fromLatin1(bytes));
}

// A Cyrillic letter inside an otherwise Latin word: what a Latin (1250) file
// read as Cyrillic (1251) gives, "Šabac" -> "Љabac".
bool mixesLatinAndCyrillic(const QString &text)
{
    // Letters are counted word by word. The loop runs one position past the end with a space, so
    // the last word is judged too: "Љabac" has one Cyrillic and four Latin letters.
    int latin = 0;
    int cyrillic = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const QChar c = i < text.size() ? text[i] : QChar(u' ');
        if (c.isLetter()) {
            latin += c.script() == QChar::Script_Latin;
            cyrillic += c.script() == QChar::Script_Cyrillic;
            continue;
        }
        if (latin > 0 && cyrillic > 0)
            return true;
        latin = cyrillic = 0;
    }
    return false;
}

QString tooLongText(qint64 line)
{
    return QStringLiteral("Line %1 is longer than %2 KiB, the most an article line may have; this is no article file.")
        .arg(line)
        .arg(kCsvMaxLineBytes / 1024);
}

QString tooManyText(qint64 line)
{
    return QStringLiteral("The file holds more than %1 articles, the most the register can hold (the %2th data row "
                          "is on line %3).")
        .arg(kCsvMaxDataRows)
        .arg(kCsvMaxDataRows + 1)
        .arg(line);
}

QString notUtf8Text(qint64 line, TCsvLayout layout)
{
    QString t = QStringLiteral("Line %1 is not valid UTF-8 text. Save the file as \"CSV UTF-8\"").arg(line);
    if (layout == TCsvLayout::New)
        t += QStringLiteral(", or import it with the old-layout import, which reads Windows code pages");
    return t + QLatin1Char('.');
}

constexpr qint64 kPumpEvery = 4096; // lines between two progress calls over lines without rows

} // namespace

// The device must be seekable and at its start. peek does not consume the first bytes, and seek(0)
// starts the second pass.
TCsvImport readCsvDevice(QIODevice &in, TCsvLayout layout, const TCsvReadOptions &options, const TCsvProgress &progress)
{
    TCsvImport r;
    const TFileEncoding first = encodingOfStart(in.peek(3), layout, options);
    // With a UTF-8 mark, or the new layout, the file must be UTF-8, so invalid bytes end the
    // import. Any file that is not UTF-16 may still turn out to be UTF-8.
    const bool utf8Only = first.codePage == qn::cp::kUtf8 && first.unit == 1;
    const bool mayBeUtf8 = first.codePage != kUtf16;

    // First pass: the limits and the encoding, keeping nothing.
    bool allUtf8 = true;
    bool anyHigh = false;
    qint64 dataRows = 0;
    {
        TLineSource lines(in, first);
        QByteArray line;
        for (;;) {
            const auto status = lines.next(line);
            if (status == TLineSource::End)
                break;
            if (status == TLineSource::ReadError) {
                r.fileError = QStringLiteral("The file could not be read: %1").arg(in.errorString());
                return r;
            }
            if (status == TLineSource::TooLong) {
                r.fileError = tooLongText(lines.number());
                return r;
            }
            const qint64 n = lines.number();
            // The total is still unknown here, so progress is reported with 0 and only on every
            // 4096th line.
            if (progress && n % kPumpEvery == 0)
                progress(n, 0);
            // Checking stops at the first invalid line. anyHigh records that at least one line had
            // a byte of 0x80 or above.
            if (mayBeUtf8 && allUtf8 && hasHighBytes(line)) {
                anyHigh = true;
                if (!isValidUtf8(line)) {
                    allUtf8 = false;
                    if (utf8Only) {
                        r.fileError = notUtf8Text(n, layout);
                        return r;
                    }
                }
            }
            // The header and empty lines are not counted. The first row over kCsvMaxDataRows ends
            // the import.
            if (n > 1 && !isEmptyLineBytes(line, first) && ++dataRows > kCsvMaxDataRows) {
                r.fileError = tooManyText(n);
                return r;
            }
        }
        r.lines = lines.number();
    }
    TFileEncoding enc = first;
    // An old-layout file whose high bytes all decode as UTF-8 is read as UTF-8. A pure ASCII file
    // keeps the configured code page, since its bytes read the same either way.
    if (first.codePage != kUtf16 && allUtf8 && anyHigh)
        enc.codePage = qn::cp::kUtf8; // an old-layout file saved as UTF-8 without a byte-order mark
    r.codePage = enc.codePage;

    // Second pass: the rows. The file is checked again as it is read.
    if (!in.seek(0)) {
        r.fileError = QStringLiteral("The file could not be read again: %1").arg(in.errorString());
        return r;
    }
    r.rows.reserve(size_t(dataRows));
    TLineSource lines(in, enc);
    QByteArray bytes;
    for (;;) {
        const auto status = lines.next(bytes);
        if (status == TLineSource::End)
            break;
        if (status != TLineSource::Line) {
            r.fileError = status == TLineSource::TooLong
                              ? tooLongText(lines.number())
                              : QStringLiteral("The file could not be read: %1").arg(in.errorString());
            break;
        }
        const qint64 n = lines.number();
        if (n == 1)
            continue; // the header, whatever it holds
        const QString line = decodeLine(bytes, enc);
        if (isEmptyCsvLine(line)) {
            // Empty lines report progress only on every 4096th line, while each data row reports
            // it.
            if (progress && n % kPumpEvery == 0)
                progress(n, r.lines);
            continue;
        }
        // Stored rows and refused lines together are held to the limit again.
        if (qint64(r.rows.size()) + r.badLineCount >= kCsvMaxDataRows) {
            r.fileError = tooManyText(n); // the file grew since it was checked
            break;
        }
        if (progress)
            progress(n, r.lines);
        try {
            bool defaulted = false;
            TArticle a = parseCsvLine(line, layout, &defaulted);
            // Only a file read as 1251 is checked, and at most three suspect names are kept.
            if (enc.codePage == 1251 && r.suspectNames.size() < 3 && mixesLatinAndCyrillic(a.Name))
                r.suspectNames << TCsvLineProblem{n, a.Name};
            r.defaultedRows += defaulted;
            r.rows.push_back(std::move(a));
        } catch (const EFDException &e) {
            // Every refused line is counted, but only the first kCsvListedErrors are listed with
            // their message.
            if (++r.badLineCount <= kCsvListedErrors)
                r.badLines << TCsvLineProblem{n, e.message()};
        }
    }
    // When the result is not ok, the rows are dropped, so the caller gets all rows or none.
    if (!r.ok())
        r.rows.clear();
    return r;
}

// "Windows-1251", "cp_1251" and "1251" all give 1251. "UTF-8", "utf_8" and "65001" give UTF-8. Any
// other name gives 0.
int csvCodePageFromName(const QString &name)
{
    QString n = name.trimmed().toLower();
    n.remove(u'-');
    n.remove(u'_');
    for (const char *prefix : {"windows", "cp"})
        if (n.startsWith(QLatin1String(prefix)))
            n.remove(0, int(qstrlen(prefix)));
    if (n == u"1251")
        return 1251;
    if (n == u"1250")
        return 1250;
    if (n == u"utf8" || n == u"65001")
        return qn::cp::kUtf8;
    return 0;
}

QString csvCodePageName(int codePage)
{
    // Any other number is named Windows-N, 0 included.
    switch (codePage) {
    case qn::cp::kUtf8:
        return QStringLiteral("UTF-8");
    case kUtf16:
        return QStringLiteral("UTF-16");
    default:
        return QStringLiteral("Windows-%1").arg(codePage);
    }
}

// When there is a file error, only that error is reported. Otherwise the message gives the refused
// count, the listed lines and how many more were refused. It adds a hint when a listed refusal
// mentions a code page and the file was read as 1250.
QString TCsvImport::failureText(const QString &fileName) const
{
    QString t = QStringLiteral("\"%1\" was not imported; the table is unchanged.").arg(fileName);
    if (!fileError.isEmpty())
        return t + QLatin1Char('\n') + fileError;
    t += badLineCount == 1 ? QStringLiteral(" 1 line was refused:")
                           : QStringLiteral(" %1 lines were refused:").arg(badLineCount);
    bool codePageRefusal = false;
    for (const TCsvLineProblem &p : badLines) {
        t += QStringLiteral("\nLine %1: %2").arg(p.line).arg(p.text);
        codePageRefusal = codePageRefusal || p.text.contains(QLatin1String("code page"));
    }
    if (badLineCount > badLines.size())
        t += QStringLiteral("\n... and %1 more refused lines.").arg(badLineCount - badLines.size());
    if (codePageRefusal && codePage == 1250)
        t += QStringLiteral("\nIf the file was saved on a Cyrillic Windows, import it as Windows-1251.");
    return t;
}

QString TCsvImport::suspectNamesQuestion() const
{
    QStringList names;
    for (const TCsvLineProblem &p : suspectNames)
        names << QStringLiteral("line %1: \"%2\"").arg(p.line).arg(p.text);
    return QStringLiteral("Some names look like Latin text read as Cyrillic (%1). The file may be in Windows-1250 "
                          "(Latin) rather than Windows-1251 (Cyrillic). Import it as Windows-1251 anyway?")
        .arg(names.join(QLatin1String(", ")));
}

QString TCsvImport::defaultsNote() const
{
    // An empty string means that no row took a default.
    if (defaultedRows == 0)
        return QString();
    return (defaultedRows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(defaultedRows)) +
           QStringLiteral(" took the default for an empty VAT (\u0410), Stock group (1) or PriceType (0).");
}

TCsvImport readCsvFile(const QString &fileName, TCsvLayout layout, const TCsvReadOptions &options,
                       const TCsvProgress &progress)
{
    QFile f(fileName);
    // A file that cannot be opened is reported in the result, like every other failure of the
    // read.
    if (!f.open(QIODevice::ReadOnly)) {
        TCsvImport r;
        r.fileError = QStringLiteral("The file could not be opened: %1").arg(f.errorString());
        return r;
    }
    return readCsvDevice(f, layout, options, progress);
}

TCsvImport readCsvBytes(const QByteArray &bytes, TCsvLayout layout, const TCsvReadOptions &options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No progress callback is given for an in-memory buffer.
    return readCsvDevice(buffer, layout, options, {});
}

// Unlike readCsvDevice, this makes a single pass and checks the whole buffer for UTF-8 at once. It
// applies no row limit and keeps the header. It stops at the first status that is not a line, so a
// too-long line ends the list there.
QStringList decodeCsvLines(const QByteArray &bytes, TCsvLayout layout, const TCsvReadOptions &options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TFileEncoding enc = encodingOfStart(bytes.first(qMin<qsizetype>(3, bytes.size())), layout, options);
    if (enc.codePage != kUtf16 && enc.codePage != qn::cp::kUtf8 && hasHighBytes(bytes) &&
        isValidUtf8(bytes.mid(enc.bomBytes)))
        enc.codePage = qn::cp::kUtf8;
    TLineSource source(buffer, enc);
    QStringList lines;
    QByteArray line;
    while (source.next(line) == TLineSource::Line)
        lines << decodeLine(line, enc);
    return lines;
}

namespace {

// The usual CSV rule: inside a quoted field a doubled quote is one quote and
// a single quote ends the field, where ";" or the line end must follow. False
// for a line that breaks it (a file written before quotes were doubled).
bool splitStrictly(const QString &line, QList<TCsvField> &fields)
{
    // `"a""b";c` gives a"b (quoted) and c. `"a"b;c` fails, because b follows the closing quote
    // where ";" must stand.
    const qsizetype n = line.size();
    qsizetype pos = 0;
    for (;;) {
        qsizetype end;
        if (pos < n && line[pos] == u'"') {
            QString value;
            qsizetype i = pos + 1;
            for (;;) {
                if (i >= n)
                    return false; // no closing quote
                if (line[i] != u'"') {
                    value += line[i++];
                } else if (i + 1 < n && line[i + 1] == u'"') {
                    value += u'"';
                    i += 2;
                } else {
                    break;
                }
            }
            end = i + 1;
            if (end < n && line[end] != u';')
                return false;
            fields << TCsvField{value, true};
        } else {
            end = line.indexOf(u';', pos);
            if (end < 0)
                end = n;
            fields << TCsvField{line.mid(pos, end - pos), false};
        }
        // A ";" as the last character ends the line, so "a;b;" and "a;b" both give two fields,
        // while "a;;" gives a and an empty field.
        if (end >= n - 1)
            return true; // a final ";" starts no further field
        pos = end + 1;
    }
}

} // namespace

// Only when the strict rule fails is the line split again leniently. For example, `"say "hi"";x`
// breaks the strict rule but here gives the quoted value say "hi" and then x.
QList<TCsvField> splitCsvLine(const QString &line)
{
    QList<TCsvField> fields;
    if (splitStrictly(line, fields))
        return fields;
    // Files written before quotes were doubled: a quoted field ends at the
    // first quote followed by ";" or the line end.
    fields.clear();
    const qsizetype n = line.size();
    qsizetype pos = 0;
    for (;;) {
        if (pos < n && line[pos] == u'"') {
            QString value;
            qsizetype i = pos + 1;
            bool closed = false;
            while (i < n) {
                if (line[i] != u'"') {
                    value += line[i++];
                    continue;
                }
                qsizetype run = 0;
                while (i + run < n && line[i + run] == u'"')
                    ++run;
                const qsizetype after = i + run;
                // A run of quotes closes the field only when it reaches the line end or a ";".
                closed = after == n || line[after] == u';';
                // Inside the field a doubled quote is one quote; a lone quote
                // is a quote of a file written before quotes were doubled.
                const qsizetype inner = closed ? run - 1 : run;
                value += QString(inner % 2 == 0 ? inner / 2 : inner, u'"');
                i = after;
                if (closed)
                    break;
            }
            // If the opening quote never closes, the field is read again from pos as a plain field
            // up to the next ";", with its quotes kept.
            if (closed) {
                fields << TCsvField{value, true};
                if (i >= n - 1)
                    break;
                pos = i + 1;
                continue;
            }
        }
        qsizetype end = line.indexOf(u';', pos);
        if (end < 0)
            end = n;
        fields << TCsvField{line.mid(pos, end - pos), false};
        if (end >= n - 1)
            break; // a final ";" starts no further field
        pos = end + 1;
    }
    return fields;
}

bool isEmptyCsvLine(const QString &line)
{
    // A line holding anything other than spaces, tabs, ";" and quotes is rejected at once. A line
    // that passes can still hold data, as `";"` does, which is a quoted field holding ";".
    for (QChar c : line)
        if (c != u' ' && c != u'\t' && c != u';' && c != u'"')
            return false;
    for (const TCsvField &f : splitCsvLine(line))
        if (!(f.quoted ? f.text : QString(f.text).remove(u'"')).trimmed().isEmpty())
            return false;
    return true;
}

// Columns missing from the line are cleaned as empty unquoted fields, so their defaults apply, and
// extra fields are ignored. readCsvDevice catches EFDException thrown from this call and counts
// the line as refused.
TArticle parseCsvLine(const QString &line, TCsvLayout layout, bool *defaulted)
{
    const TCsvColumn *columns = layout == TCsvLayout::Old ? kOldColumns : kNewColumns;
    const int columnCount = layout == TCsvLayout::Old ? int(std::size(kOldColumns)) : int(std::size(kNewColumns));
    const QList<TCsvField> fields = splitCsvLine(line);
    TArticle a;
    bool filled = false;
    for (int col = 0; col < columnCount; ++col) {
        const TCsvColumn &c = columns[col];
        if (c.field == kUnused)
            continue;
        const auto field = static_cast<TArticleField>(c.field);
        const QString t = clean(col < fields.size() ? fields[col] : TCsvField{}, c, filled);
        if (field == F::SingleSale) {
            // Only the exact text "1" sets SingleSale. An empty field takes the default "1" and so
            // also sets it.
            a.SingleSale = t == u"1";
            continue;
        }
        if (layout == TCsvLayout::Old && field == F::VAT) {
            QString vat = t;
            // An old-layout VAT given as 1, 4 or 5 becomes its letter. Any other number, or a
            // letter, is passed on unchanged.
            if (const auto n = parseInteger(t))
                for (const auto &m : kOldVatNumbers)
                    if (m.number == *n)
                        vat = QString(QChar(m.letter));
            a.setFieldText(field, vat);
            continue;
        }
        a.setFieldText(field, t);
    }
    if (defaulted)
        *defaulted = filled;
    return a;
}

QString csvHeaderLine()
{
    QString s;
    // Each title is quoted in the new layout's order, so the header also ends with ";".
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
        // Price and Turnover are written with two decimals and the quantities with three. Every
        // other field is written as its plain text.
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
    // The UTF-8 mark makes readCsvDevice choose UTF-8 from the first bytes. Each line, the last
    // one included, ends in CR LF.
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : lines) {
        out += l.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace qn::app
