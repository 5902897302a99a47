/*
 * Runs register commands: execute looks the command number up in kHandlers, splits the request at
 * TABs and passes both the fields and the raw data to the handler, and format turns the handler's
 * Reply into answer data and status bytes for the device's packet format. The handlers share the
 * device state: the article store, the stored logo, the 115 row picture, the device variables and
 * the logo-upload state. Command 202 needs START, then base64 chunks, then STOPP, then UPDATE, and
 * refuses steps out of that order. Nothing here does I/O.
 */
#include "qnsim/SimDevice.h"

#include <QtEndian>

namespace qnsim {

// Each delimiter ends a field, so "a\t\tb" gives "a", "", "b", while a trailing TAB adds no empty
// field ("a\t" gives "a"). A lone TAB gives one empty field, and empty data gives no fields.
QList<QByteArray> splitFields(const QByteArray &data, char delimiter)
{
    QList<QByteArray> out;
    QByteArray current;
    for (char c : data) {
        if (c == delimiter) {
            out.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        out.append(current);
    return out;
}

TSimIdentity TSimIdentity::defaults()
{
    TSimIdentity id;
    id.shortFields = {"ECR", "688", "071001", "01", "1.05", "1.00", "1.00", "VQ000123", "2.1", "1.02"};
    // format builds the identification B layout only when this list has exactly eight entries.
    id.longFields = {"VR-71QN", "1.05.02", "12.03.2024", "10:15", "A3F1", "00000000", "VQ000123", "58000123"};
    return id;
}

namespace {

// Status bytes of a register in normal state: bit 7 of every byte is always 1,
// serial/FM number and tax number set (byte 4), VAT set and fiscalized (byte 5).
constexpr StatusBytes kNormalStatus = {0x80, 0x80, 0x80, 0x80, 0x86, 0x98, 0x80, 0x80};

// Status bits the packet format 1 register raises on a refused command.
constexpr quint8 kGeneralError = 0x20;   // byte 0 bit 5
constexpr quint8 kInvalidCommand = 0x02; // byte 0 bit 1
constexpr quint8 kSyntaxError = 0x01;    // byte 0 bit 0

// Empty text is refused here; toLongLong also fails on non-digits and on values outside qint64.
bool readInt(const QByteArray &text, qint64 &out)
{
    if (text.isEmpty())
        return false;
    bool ok = false;
    out = text.toLongLong(&ok, 10);
    return ok;
}

// Each entry has a name, count, writable flag, numeric flag, maximum length and values. Every list
// holds exactly count values, so indexes that pass the range check in deviceVariable stay inside
// values. SerialNumber and FiscalMemoryNumber are read-only.
QList<TSimVariable> defaultVariables()
{
    auto list = [](int n, const QByteArray &v) { return QList<QByteArray>(n, v); };
    return {
        {"HeaderLine", 6, true, false, 40, {"VIRTUELNA KASA", "Beograd", "", "", "", ""}},
        {"FooterLine", 3, true, false, 40, list(3, "")},
        {"VatRate", 8, true, true, 6, {"20.00", "10.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}},
        {"LogoPrint", 1, true, true, 1, {"1"}},
        {"ComBaudRate", 1, true, true, 6, {"115200"}},
        {"SerialNumber", 1, false, false, 20, {"VQ000123"}},
        {"FiscalMemoryNumber", 1, false, false, 20, {"58000123"}},
    };
}

} // namespace

// execute scans this table in order and uses the first entry with a matching number.
const TSimDevice::Handler TSimDevice::kHandlers[] = {
    {74, &TSimDevice::status},          {90, &TSimDevice::identification}, {107, &TSimDevice::articleCommand},
    {115, &TSimDevice::logoRow},        {121, &TSimDevice::logoDownload},  {202, &TSimDevice::logoUpload},
    {255, &TSimDevice::deviceVariable},
};

// fRows holds rows 0 to 120 of 72 bytes (576 pixels) each; zero bits are light pixels.
TSimDevice::TSimDevice(Protocol protocol)
    : fProtocol(protocol), fStatus(kNormalStatus), fIdentity(TSimIdentity::defaults()), fVariables(defaultVariables()),
      fRows(121 * 72, '\0')
{
}

TSimAnswer TSimDevice::execute(quint16 command, const QByteArray &data)
{
    const QList<QByteArray> fields = splitFields(data);
    for (const Handler &h : kHandlers)
        if (h.command == command)
            return format((this->*h.run)(fields, data), command, data);
    // An unknown command is refused with InvalidCommand, and the flag makes format 1 raise the
    // invalid-command bit rather than the syntax bit.
    Reply r;
    r.code = code::InvalidCommand;
    r.unknownCommand = true;
    return format(r, command, data);
}

TSimAnswer TSimDevice::answerCode(int resultCode) const
{
    Reply r;
    r.code = resultCode;
    // Command 0 with empty data keeps the identification branch of format from applying.
    return format(r, 0, {});
}

TSimAnswer TSimDevice::format(const Reply &r, quint16 command, const QByteArray &data) const
{
    TSimAnswer a;
    a.status = fStatus;
    a.refused = r.code != code::Ok;
    if (fProtocol == Protocol::Type2) {
        // Format 2 writes the result code and then each field, each followed by a TAB: code 0 with
        // field "5" gives "0\t5\t", and a refusal gives only "-112101\t".
        a.data = QByteArray::number(r.code) + '\t';
        for (const QByteArray &f : r.fields)
            a.data += f + '\t';
        return a;
    }
    // Packet format 1 has no result field: a refusal shows in the status bytes.
    if (a.refused) {
        // Every refusal, PluNotFound included, sets bit 5 plus bit 0 (or bit 1 for an unknown
        // command): byte 0 of 0x80 becomes 0xA1, or 0xA2 for an unknown command.
        a.status[0] |= kGeneralError | (r.unknownCommand ? kInvalidCommand : kSyntaxError);
        return a;
    }
    // An empty first parameter marks query B, so the eight long fields are joined as
    // "VR-71QN,1.05.02 12.03.2024 10:15,A3F1,…". Any other field count falls back to a plain comma
    // join.
    if (command == 90 && splitFields(data).value(0).isEmpty() && r.fields.size() == 8) {
        // Identification B: "name,revision date time,checksum,switches,serial,fm".
        const auto &f = r.fields;
        a.data = f[0] + ',' + f[1] + ' ' + f[2] + ' ' + f[3] + ',' + f[4] + ',' + f[5] + ',' + f[6] + ',' + f[7];
        return a;
    }
    a.data = r.fields.join(',');
    return a;
}

// ---- 74: status ---------------------------------------------------------------

TSimDevice::Reply TSimDevice::status(const QList<QByteArray> &, const QByteArray &)
{
    return {};
}

// ---- 90: identification --------------------------------------------------------

TSimDevice::Reply TSimDevice::identification(const QList<QByteArray> &f, const QByteArray &)
{
    Reply r;
    // Query A carries a parameter ("#"); query B is empty (a lone TAB in format 2).
    r.fields = f.value(0).isEmpty() ? fIdentity.longFields : fIdentity.shortFields;
    return r;
}

// ---- 107: articles ---------------------------------------------------------------

namespace {

// Reads parameter n (1-based, the sub-command being parameter 1) as a PLU number.
int pluParam(const QList<QByteArray> &f, int n, int &plu)
{
    // plu is written only on success. "x" gives syntaxParam(2) = -112102, and "0" or "24001" give
    // badValueParam(2) = -112202.
    qint64 v = 0;
    if (!readInt(f.value(n - 1), v))
        return code::syntaxParam(n);
    if (v < 1 || v > kMaxPlu)
        return code::badValueParam(n);
    plu = int(v);
    return code::Ok;
}

void articleFields(const TSimArticle &a, QList<QByteArray> &out)
{
    // Answers 14 fields. Money is in hundredths and quantities in thousandths, so a price of 12345
    // is answered as "123.45".
    out = {QByteArray::number(a.plu),
           a.vat,
           QByteArray::number(a.stock),
           QByteArray::number(a.priceType),
           formatFixed(a.price, 2),
           formatFixed(a.turnover, 2),
           formatFixed(a.soldQty, 3),
           formatFixed(a.stockQty, 3),
           a.singleSale ? "1" : "0",
           a.barcode[0],
           a.barcode[1],
           a.barcode[2],
           a.barcode[3],
           a.name};
}

} // namespace

TSimDevice::Reply TSimDevice::articleCommand(const QList<QByteArray> &f, const QByteArray &)
{
    Reply r;
    const QByteArray sub = f.value(0);
    int plu = 0;
    // Sub-commands are F, L, R, P and D; a missing one is a syntax error and any other is a bad
    // value.
    if (sub.isEmpty()) {
        r.code = code::SyntaxParam1;
    } else if (sub == "F" || sub == "L") {
        if ((r.code = pluParam(f, 2, plu)) != code::Ok)
            return r;
        // firstFrom and lastUpTo answer 0 when no PLU qualifies; PLU numbers start at 1.
        const int found = sub == "F" ? fArticles.firstFrom(plu) : fArticles.lastUpTo(plu);
        if (found == 0)
            r.code = code::PluNotFound;
        else
            r.fields = {QByteArray::number(found)};
    } else if (sub == "R") {
        if ((r.code = pluParam(f, 2, plu)) != code::Ok)
            return r;
        const TSimArticle *a = fArticles.find(plu);
        if (!a)
            r.code = code::PluNotFound;
        else
            articleFields(*a, r.fields);
    } else if (sub == "P") {
        return programArticle(f);
    } else if (sub == "D") {
        // "D\tA" empties the store and answers Ok even when it was empty. Otherwise an invalid PLU
        // leaves pluParam's code in r.code.
        if (f.value(1) == "A") {
            fArticles.clear();
        } else if ((r.code = pluParam(f, 2, plu)) == code::Ok && !fArticles.remove(plu)) {
            r.code = code::PluNotFound;
        }
    } else {
        r.code = code::BadValueParam1;
    }
    return r;
}

TSimDevice::Reply TSimDevice::programArticle(const QList<QByteArray> &f)
{
    // Parameters: 1 "P", 2 PLU, 3 VAT, 4 stock group, 5 price type, 6 price, 7 (unused),
    // 8 stock quantity, 9 single sale, 10-13 barcodes, 14 name.
    Reply r;
    // Missing parameters name the first absent one: 10 fields give syntaxParam(11) = -112111.
    if (f.size() < 14) {
        r.code = code::syntaxParam(f.size() + 1);
        return r;
    }
    TSimArticle a;
    if ((r.code = pluParam(f, 2, a.plu)) != code::Ok)
        return r;
    const QByteArray vat = f[2];
    // The VAT letter must be one byte above space; an empty field is a syntax error and anything
    // else a bad value.
    if (vat.size() != 1 || static_cast<unsigned char>(vat[0]) <= 0x20) {
        r.code = vat.isEmpty() ? code::syntaxParam(3) : code::badValueParam(3);
        return r;
    }
    a.vat = vat;
    struct IntParam {
        int n;
        int low, high;
        int *target;
    } ints[] = {{4, 1, 99, &a.stock}, {5, 0, 1, &a.priceType}};
    for (const IntParam &p : ints) {
        qint64 v = 0;
        if (!readInt(f[p.n - 1], v)) {
            r.code = code::syntaxParam(p.n);
            return r;
        }
        if (v < p.low || v > p.high) {
            r.code = code::badValueParam(p.n);
            return r;
        }
        *p.target = int(v);
    }
    struct FixedParam {
        int n;
        int places;
        qint64 low, high;
        qint64 *target;
    } fixed[] = {{6, 2, 0, 9999999999LL, &a.price}, {8, 3, -99999999999LL, 99999999999LL, &a.stockQty}};
    for (const FixedParam &p : fixed) {
        const auto v = parseFixed(f[p.n - 1], p.places);
        if (!v) {
            r.code = code::syntaxParam(p.n);
            return r;
        }
        if (*v < p.low || *v > p.high) {
            r.code = code::badValueParam(p.n);
            return r;
        }
        *p.target = *v;
    }
    // Only exactly "0" or "1" are accepted.
    if (f[8] != "0" && f[8] != "1") {
        r.code = f[8].isEmpty() ? code::syntaxParam(9) : code::badValueParam(9);
        return r;
    }
    a.singleSale = f[8] == "1";
    // Barcodes may be empty; limits are in register bytes. Checks stop at the first bad parameter,
    // and the store is only touched by the put below.
    for (int i = 0; i < 4; ++i) {
        if (f[9 + i].size() > 13) {
            r.code = code::badValueParam(10 + i);
            return r;
        }
        a.barcode[i] = f[9 + i];
    }
    if (f[13].size() > 40) {
        r.code = code::badValueParam(14);
        return r;
    }
    a.name = f[13];
    // Reprogramming keeps the article's sales counters.
    if (const TSimArticle *old = fArticles.find(a.plu)) {
        a.turnover = old->turnover;
        a.soldQty = old->soldQty;
    }
    fArticles.put(a);
    return r;
}

// ---- 202: logo upload -------------------------------------------------------------

bool TSimDevice::isUsableLogo(const QByteArray &bmp, QString *why)
{
    auto fail = [&](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    // 26 bytes cover the core-header fields read below. Only the header size, width and height are
    // checked, not bit depth or pixel data.
    if (bmp.size() < 26 || !bmp.startsWith("BM"))
        return fail(QStringLiteral("not a BMP file"));
    const auto *p = reinterpret_cast<const uchar *>(bmp.constData());
    const quint32 header = qFromLittleEndian<quint32>(p + 14);
    qint64 width = 0, height = 0;
    // A 12-byte core header has 16-bit sizes at 18 and 20. A header of 40 or more bytes has 32-bit
    // sizes at 18 and 22, and a negative height marks a top-down bitmap, hence qAbs.
    if (header == 12) {
        width = qFromLittleEndian<quint16>(p + 18);
        height = qFromLittleEndian<quint16>(p + 20);
    } else if (header >= 40 && bmp.size() >= 54) {
        width = qFromLittleEndian<qint32>(p + 18);
        height = qAbs(qint64(qFromLittleEndian<qint32>(p + 22)));
    } else {
        return fail(QStringLiteral("unknown BMP header"));
    }
    if (width < 1 || height < 1 || width > 384 || height > 120)
        return fail(QStringLiteral("picture is %1 x %2, at most 384 x 120 fits").arg(width).arg(height));
    return true;
}

TSimDevice::Reply TSimDevice::logoUpload(const QList<QByteArray> &f, const QByteArray &)
{
    constexpr int kMaxLogoFile = 65536;
    Reply r;
    const QByteArray word = f.value(0);
    if (word.isEmpty()) {
        r.code = code::SyntaxParam1;
    } else if (word == "START") {
        fUpload = Upload::Receiving;
        fUploadData.clear();
        fUploadSum = 0;
    } else if (word == "STOPP") {
        if (fUpload != Upload::Receiving) {
            r.code = code::OperationRejected;
            return r;
        }
        fUpload = Upload::Stopped;
        // The sum is answered as uppercase hex without padding: decoded bytes 0x42 0x4D give "8F".
        // It is a 32-bit sum and wraps.
        r.fields = {QByteArray::number(fUploadSum, 16).toUpper()};
    } else if (word == "UPDATE") {
        if (fUpload != Upload::Stopped) {
            r.code = code::OperationRejected;
            return r;
        }
        // The state returns to Idle before validation, so a failed UPDATE needs a new START.
        fUpload = Upload::Idle;
        if (!isUsableLogo(fUploadData)) {
            r.code = code::InvalidFormat;
            return r;
        }
        fLogo = fUploadData;
        if (onLogoStored)
            onLogoStored(fLogo);
    } else {
        if (fUpload != Upload::Receiving) {
            r.code = code::OperationRejected;
            return r;
        }
        // Any other word is a base64 chunk and is only accepted while receiving. A decoding error
        // refuses the chunk without ending the upload.
        const auto decoded = QByteArray::fromBase64Encoding(word, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) {
            r.code = code::BadValueParam1;
            return r;
        }
        if (fUploadData.size() + decoded.decoded.size() > kMaxLogoFile) {
            // Exceeding 65536 decoded bytes ends the upload, so later chunks are refused until
            // START.
            fUpload = Upload::Idle;
            r.code = code::WrongDataLength;
            return r;
        }
        fUploadData += decoded.decoded;
        for (char c : decoded.decoded)
            fUploadSum += static_cast<unsigned char>(c);
        r.fields = {QByteArray::number(fUploadSum, 16).toUpper()};
    }
    return r;
}

// ---- 121: logo download ------------------------------------------------------------

TSimDevice::Reply TSimDevice::logoDownload(const QList<QByteArray> &f, const QByteArray &)
{
    constexpr int kChunk = 64;
    Reply r;
    bool ok = false;
    const QByteArray offsetText = f.value(0);
    // The offset is hexadecimal with at most 8 digits, and the count is decimal.
    const qint64 offset = offsetText.toLongLong(&ok, 16);
    if (offsetText.isEmpty() || offsetText.size() > 8 || !ok || offset < 0) {
        r.code = code::syntaxParam(1);
        return r;
    }
    qint64 count = 0;
    if (!readInt(f.value(1), count) || count < 0) {
        r.code = code::syntaxParam(2);
        return r;
    }
    if (count == 0) { // size query
        r.fields = {QByteArray::number(fLogo.size())};
        return r;
    }
    // Example with a 1000-byte logo: offset "3C0" (960) with count 64 reaches 1024 and is refused
    // as a bad value. Count 1 at "3E7" works, and offset "3E8" gives BadInput.
    if (offset >= fLogo.size()) {
        r.code = code::BadInput; // nothing more to read
        return r;
    }
    // Whole 64-byte chunks or single bytes; a chunk reaching past the end is refused.
    if ((count != 1 && count != kChunk) || offset + count > fLogo.size()) {
        r.code = code::badValueParam(2);
        return r;
    }
    r.fields = {fLogo.mid(offset, count).toHex().toUpper()};
    return r;
}

// ---- 115: logo row (older format) ------------------------------------------------

namespace {

// A 1-bit BMP of the top-left width x height pixels of the 576-column row picture.
QByteArray rowsToBmp(const QByteArray &rows, int width, int height)
{
    // For width 384 the stride is 48 bytes (rows padded to 32 bits), the image is 5760 bytes, and
    // the pixels start at 62 (14 file header, 40 info header, two 4-byte palette entries). The
    // positive height makes the rows bottom-up.
    const int stride = ((width + 31) / 32) * 4;
    const int imageSize = stride * height;
    const int offset = 14 + 40 + 8;
    QByteArray bmp(offset + imageSize, '\0');
    auto *p = reinterpret_cast<uchar *>(bmp.data());
    p[0] = 'B';
    p[1] = 'M';
    qToLittleEndian<quint32>(quint32(bmp.size()), p + 2);
    qToLittleEndian<quint32>(quint32(offset), p + 10);
    qToLittleEndian<quint32>(40, p + 14);
    qToLittleEndian<qint32>(width, p + 18);
    qToLittleEndian<qint32>(height, p + 22);
    qToLittleEndian<quint16>(1, p + 26);
    qToLittleEndian<quint16>(1, p + 28);
    qToLittleEndian<quint32>(quint32(imageSize), p + 34);
    // Palette: index 0 black, index 1 white.
    p[54 + 4] = p[54 + 5] = p[54 + 6] = 0xFF;
    for (int y = 0; y < height; ++y) {
        uchar *line = p + offset + (height - 1 - y) * stride; // bottom-up rows
        for (int x = 0; x < width; ++x) {
            // Source bits are most-significant first with 1 meaning dark, so only light pixels set
            // the bit that selects white.
            const bool dark = (static_cast<uchar>(rows[y * 72 + x / 8]) >> (7 - x % 8)) & 1;
            if (!dark)
                line[x / 8] |= uchar(0x80 >> (x % 8));
        }
    }
    return bmp;
}

} // namespace

TSimDevice::Reply TSimDevice::logoRow(const QList<QByteArray> &, const QByteArray &data)
{
    Reply r;
    const int comma = data.indexOf(',');
    qint64 row = -1;
    // The raw data is split at the first comma, since the payload is "row,hex" and not
    // TAB-separated.
    if (comma < 0 || !readInt(data.left(comma), row)) {
        r.code = code::syntaxParam(1);
        return r;
    }
    if (row < 0 || row > 120) {
        r.code = code::badValueParam(1);
        return r;
    }
    QByteArray hex = data.mid(comma + 1);
    // Drops the trailing TAB of format 2 framing.
    if (hex.endsWith('\t'))
        hex.chop(1);
    const auto bytes = QByteArray::fromHex(hex);
    // fromHex skips invalid characters, so the result is re-encoded and compared to reject
    // anything but exactly 144 hex digits.
    if (hex.size() != 144 || bytes.size() != 72 || bytes.toHex() != hex.toLower()) {
        r.code = code::syntaxParam(2);
        return r;
    }
    fRows.replace(int(row) * 72, 72, bytes);
    // Rows may arrive in any order. Only writing row 120 builds the 384 x 120 BMP from the stored
    // rows and reports it.
    if (row == 120) {
        fLogo = rowsToBmp(fRows, 384, 120);
        if (onLogoStored)
            onLogoStored(fLogo);
    }
    return r;
}

// ---- 255: device variables -------------------------------------------------------

TSimDevice::Reply TSimDevice::deviceVariable(const QList<QByteArray> &f, const QByteArray &)
{
    Reply r;
    const QByteArray name = f.value(0);
    if (name.isEmpty()) {
        r.code = code::syntaxParam(1);
        return r;
    }
    TSimVariable *var = nullptr;
    // The match is an exact, case-sensitive name compare; with duplicate names the last one wins.
    for (TSimVariable &v : fVariables)
        if (v.name == name)
            var = &v;
    if (!var) {
        r.code = code::badValueParam(1);
        return r;
    }
    qint64 index = 0;
    if (!readInt(f.value(1), index)) {
        r.code = code::syntaxParam(2);
        return r;
    }
    if (index < 0 || index >= var->count) {
        r.code = code::badValueParam(2);
        return r;
    }
    // A read leaves the value empty ("name", TAB, index, TAB, TAB).
    if (f.size() < 3 || f[2].isEmpty()) {
        r.fields = {var->values.value(int(index))};
        return r;
    }
    if (!var->writable) {
        r.code = code::OperationRejected;
        return r;
    }
    const QByteArray value = f[2];
    // The length is counted in bytes. A numeric value must parse with two decimal places ("20.5"
    // passes, "abc" fails), and the text is stored exactly as sent.
    if (value.size() > var->maxLength || (var->numeric && !parseFixed(value, 2))) {
        r.code = code::badValueParam(3);
        return r;
    }
    var->values[int(index)] = value;
    return r;
}

} // namespace qnsim
