// Code pages, hex and bit helpers, special symbols, padding and character tests.
#include "misc/CodePages.h"
#include "misc/TFDMisc.h"

#include <algorithm>

namespace {

constexpr QChar kTab(9);
constexpr QChar kLf(10);
constexpr QChar kCr(13);
constexpr QChar kEsc(27);

// "\t", "\n" and "\r" written as two characters, in either letter case,
// become the control characters.
QString replaceEscapes(QString s)
{
    // Matching ignores case, so "\T" also becomes a tab, and every occurrence is replaced. The
    // three sequences cannot overlap, so their order does not change the result.
    s.replace(QStringLiteral("\\t"), QString(kTab), Qt::CaseInsensitive);
    s.replace(QStringLiteral("\\n"), QString(kLf), Qt::CaseInsensitive);
    s.replace(QStringLiteral("\\r"), QString(kCr), Qt::CaseInsensitive);
    return s;
}

// Two characters at `at` of a symbol as a hex byte; missing characters count as "0".
quint8 hexByteAt(const QString &s, qsizetype at)
{
    // Each QChar is cut to its low byte before parsing. For "1B!41" at 3 the pair is "41", which
    // gives 0x41 = 65; positions past the end add '0', so "1B!4" gives 0x40.
    QByteArray two;
    for (qsizetype i = at; i < at + 2; ++i)
        two.append(i < s.size() ? static_cast<char>(s.at(i).unicode() & 0xFF) : '0');
    return TFDMisc::hexToByte(two);
}

QChar byteAsChar(quint8 b, int codePage)
{
    // Used where an escape argument is written as a character rather than as a number; the byte
    // goes through the caller's code page.
    return qn::cp::decodeByte(b, codePage);
}

// Pairs a recognised name with its replacement text; both kBracketControls and kSymbolNames use
// it.
struct ControlName {
    const char *name;
    const char *output;
};
// Control names inside brackets (compared upper-cased, whole).
constexpr ControlName kBracketControls[] = {
    {"LF", "\n"}, {"\\N", "\n"}, {"TAB", "\t"},        {"HT", "\t"},           {"\\T", "\t"},
    {"CR", "\r"}, {"\\R", "\r"}, {"NEW LINE", "\r\n"}, {"LINE BREAK", "\r\n"},
};

// How the argument of a printer escape sequence is written.
enum class EscArg { Char, Decimal, CharZeroAsDigit, TwoChars, None };
// One printer command: the text looked for in the upper-cased symbol, the letter written after
// ESC, and how the hex digits that follow are rendered.
struct EscapePrefix {
    const char *prefix;
    char letter;
    EscArg arg;
};
// Tested in this order; the first prefix found anywhere in the symbol wins.
constexpr EscapePrefix kEscapePrefixes[] = {
    {"1B!", '!', EscArg::Char},
    {"1B ", ' ', EscArg::Decimal},
    {"1B3", '3', EscArg::Decimal},
    {"1BE", 'E', EscArg::Decimal},
    {"1BG", 'G', EscArg::Decimal},
    {"1BI", 'I', EscArg::CharZeroAsDigit},
    {"1BA", 'a', EscArg::CharZeroAsDigit},
    {"1BU", 'u', EscArg::Decimal},
    {"1BB", 'B', EscArg::Decimal},
    {"1BJ", 'J', EscArg::Char},
    {"1BD", 'd', EscArg::Char},
    {"1B$", '$', EscArg::TwoChars},
    {"1B\\", '\\', EscArg::TwoChars},
    {"1BM", 'm', EscArg::None},
};

// Delimiter names of prepare_SpecialSymbol (compared upper-cased, whole).
constexpr ControlName kSymbolNames[] = {
    {"LF", "\n"},           {"\\N", "\n"},          {"#10", "\n"},
    {"[LF]", "\n"},         {"[\\N]", "\n"},        {"TAB", "\t"},
    {"HT", "\t"},           {"\\T", "\t"},          {"#9", "\t"},
    {"[TAB]", "\t"},        {"[HT]", "\t"},         {"[\\T]", "\t"},
    {"CR", "\r"},           {"\\R", "\r"},          {"#13", "\r"},
    {"[CR]", "\r"},         {"[\\R]", "\r"},        {"NEW LINE", "\r\n"},
    {"LINE BREAK", "\r\n"}, {"[NEW LINE]", "\r\n"}, {"[LINE BREAK]", "\r\n"},
};

// The replacement of one bracketed symbol (without its brackets).
QString expandSymbol(const QString &symbol, int codePage)
{
    // Upper-casing once lets the tables hold only upper-case names, so "lf", "Lf" and "LF" all
    // match.
    const QString up = symbol.toUpper();
    for (const auto &c : kBracketControls)
        if (up == QLatin1String(c.name))
            return QString::fromLatin1(c.output);
    // The prefix may sit anywhere in the symbol, but the argument digits are always read at fixed
    // positions 3 and 5.
    for (const auto &e : kEscapePrefixes) {
        if (!up.contains(QLatin1String(e.prefix)))
            continue;
        QString out{kEsc};
        out += QChar::fromLatin1(e.letter);
        // Example: "1B 0A" gives hh = 0x0A = 10; the Decimal form then yields ESC, ' ', "10".
        const quint8 hh = hexByteAt(up, 3);
        switch (e.arg) {
        case EscArg::Char:
            out += byteAsChar(hh, codePage);
            break;
        case EscArg::Decimal:
            out += QString::number(hh);
            break;
        case EscArg::CharZeroAsDigit:
            // A zero byte becomes the digit character '0', so "1BI00" gives ESC "I0". Any other
            // byte is decoded through the code page.
            out += hh == 0 ? QChar(u'0') : byteAsChar(hh, codePage);
            break;
        case EscArg::TwoChars:
            out += byteAsChar(hh, codePage);
            // Reads a second byte from positions 5-6. For example, "1B$1000" gives ESC '$'
            // followed by the characters for 0x10 and 0x00.
            out += byteAsChar(hexByteAt(up, 5), codePage);
            break;
        // Only ESC and the letter are written, and any digits after the prefix are ignored.
        case EscArg::None:
            break;
        }
        return out;
    }
    // A backslash plus two hex digits names a raw control byte: "\0D" gives 13, a carriage return.
    // Bytes above 32 make the symbol vanish.
    if (symbol.size() == 3 && symbol.at(0) == u'\\') {
        const quint8 b = hexByteAt(up, 1);
        return b <= 32 ? QString(QChar(b)) : QString();
    }
    // Any other three-character symbol that matched nothing is dropped entirely.
    if (symbol.size() == 3)
        return {};
    // An unrecognised symbol of another length is kept as written, only without its brackets.
    return symbol;
}

// The 36 characters check_For_SpecialSymbols looks for.
const QString kSpecialSymbols = QStringLiteral("`\u00AC!\"\u00A3$%^&*()_-=+{}[]#~@;:\\|,<>./?V\u00A7\u2116");

} // namespace

// ---- Code pages ----------------------------------------------------------------

QByteArray TFDMisc::convert_String_ToAnsiString(const QString &sourceString, int codePage)
{
    // Both string-to-ANSI overloads call the same qn::cp::encode with the caller's code page.
    return qn::cp::encode(sourceString, codePage);
}

QByteArray TFDMisc::convert_WideString_ToAnsiString(const QString &wStr, int codePage)
{
    return qn::cp::encode(wStr, codePage);
}

QString TFDMisc::convert_AnsiString_ToWideString(const QByteArray &aStr, int codePage)
{
    return qn::cp::decode(aStr, codePage);
}

QByteArray TFDMisc::convert_PByteArray_ToAnsiString(const quint8 *sourcePByteArray, int pbyteArraySize)
{
    // A null pointer or a non-positive size yields an empty array, so no memory is read.
    if (!sourcePByteArray || pbyteArraySize <= 0)
        return {};
    // Bytes are copied unchanged; no code page is involved at this step.
    return QByteArray(reinterpret_cast<const char *>(sourcePByteArray), pbyteArraySize);
}

QString TFDMisc::convert_PByteArray_ToString(const quint8 *sourcePByteArray, int pbyteArraySize, quint16 codePage)
{
    return qn::cp::decode(convert_PByteArray_ToAnsiString(sourcePByteArray, pbyteArraySize), codePage);
}

bool TFDMisc::convert_AnsiString_ToPByteArray(const QByteArray &ansiSourceString, QByteArray &targetPByteArray,
                                              int &targetPBLength)
{
    // Always succeeds; the reported length is the byte count of the copied array.
    targetPByteArray = ansiSourceString;
    targetPBLength = static_cast<int>(ansiSourceString.size());
    return true;
}

bool TFDMisc::convert_String_ToPByteArray(const QString &sourceString, QByteArray &targetPByteArray,
                                          int &targetPBLength, quint16 codePage)
{
    // With an unsupported code page both output arguments are left untouched and false is
    // returned.
    if (!qn::cp::isSupported(codePage))
        return false;
    targetPByteArray = qn::cp::encode(sourceString, codePage);
    targetPBLength = static_cast<int>(targetPByteArray.size());
    return true;
}

bool TFDMisc::convert_WideString_ToPByteArray(const QString &sourceString, QByteArray &targetPByteArray,
                                              int &targetPBLength, quint16 codePage)
{
    return convert_String_ToPByteArray(sourceString, targetPByteArray, targetPBLength, codePage);
}

QByteArray TFDMisc::convert_Stream_ToAnsiString(QIODevice *stream, int codePage)
{
    // The stream is first turned into upper-case hex text, so the encoded result holds hex digits,
    // not the raw bytes: 0x0A 0xFF becomes "0AFF".
    return qn::cp::encode(convert_Stream_ToString(stream, false), codePage);
}

QString TFDMisc::convert_Stream_ToString(QIODevice *stream, bool itisLowerCase)
{
    if (!stream || !stream->isReadable())
        return {};
    // readAll reads from the current position to the end; toHex gives two lower-case digits per
    // byte.
    const QByteArray hex = stream->readAll().toHex();
    return itisLowerCase ? QString::fromLatin1(hex) : QString::fromLatin1(hex).toUpper();
}

// ---- Hexadecimal and bits ----------------------------------------------------------

quint8 TFDMisc::hexDigit(char c)
{
    // Digits map to 0-9; letters are upper-cased by subtracting 32 and then counted from 'A' = 10,
    // so 'f' becomes 'F', which gives 15.
    if (c >= '0' && c <= '9')
        return static_cast<quint8>(c - '0');
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
    return static_cast<quint8>(static_cast<unsigned char>(c) - 'A' + 10);
}

quint8 TFDMisc::hexToByte(const QByteArray &S)
{
    // Missing characters count as '0', so "A" gives 0xA0 = 160 and an empty array gives 0.
    const quint8 high = hexDigit(S.size() > 0 ? S.at(0) : '0');
    const quint8 low = hexDigit(S.size() > 1 ? S.at(1) : '0');
    return static_cast<quint8>(16 * high + low);
}

quint32 TFDMisc::HexToLongWord(QByteArray &S)
{
    // S is taken by reference, so the caller's array is left upper-cased.
    S = S.toUpper();
    quint32 value = 0;
    // At most the first 255 characters are read, and each step multiplies by 16: "1F" gives
    // 1*16+15 = 31.
    for (const char c : S.left(255)) {
        quint32 digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<quint32>(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<quint32>(c - 'A' + 10);
        else
            throw EConvertError("No Hex-Number");
        value = value * 16 + digit;
    }
    return value;
}

QString TFDMisc::byteToHex(quint8 B)
{
    // Produces lower-case digits with no separator, unlike putByteToHEX.
    static const char kDigits[] = "0123456789abcdef";
    QString out;
    out += QChar::fromLatin1(kDigits[B >> 4]);
    out += QChar::fromLatin1(kDigits[B & 0x0F]);
    return out;
}

void TFDMisc::putByteToHEX(quint8 targetByte, QString &targetString)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Appends upper-case digits and a space, e.g. "AB " for 0xAB. Repeated calls build a
    // space-separated dump that ends with a space.
    targetString += QChar::fromLatin1(kDigits[targetByte >> 4]);
    targetString += QChar::fromLatin1(kDigits[targetByte & 0x0F]);
    targetString += u' ';
}

void TFDMisc::setBitIntoInt(int index, int targetBitValue, quint32 &targetValue)
{
    // The index is cast to unsigned and taken modulo 32, so 33 targets bit 1 and -1 (4294967295)
    // targets bit 31.
    const quint32 mask = 1u << (static_cast<unsigned>(index) % 32u);
    // Any positive value sets the bit; zero or a negative value clears it.
    if (targetBitValue > 0)
        targetValue |= mask;
    else
        targetValue &= ~mask;
}

void TFDMisc::setBitIntoInt(int index, int targetBitValue, qint32 &targetValue)
{
    // The signed overload works on an unsigned copy of the same bit pattern, so bit 31 is handled
    // like any other bit.
    auto bits = static_cast<quint32>(targetValue);
    setBitIntoInt(index, targetBitValue, bits);
    targetValue = static_cast<qint32>(bits);
}

// ---- Special symbols, cases, padding ------------------------------------------------

QString TFDMisc::prepare_InputForSpecialSymbols(const QString &targetText)
{
    return prepare_InputForSpecialSymbols(targetText, qn::cp::kSystemAnsi);
}

qsizetype TFDMisc::find_UnclosedBracket(const QString &targetText)
{
    // Brackets are paired left to right: each '[' consumes the next ']' after it. "a[b]c[d"
    // returns 5, and "[[a]" returns -1 because the inner '[' is skipped.
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = targetText.indexOf(u'[', from);
        if (open < 0)
            return -1;
        const qsizetype close = targetText.indexOf(u']', open + 1);
        if (close < 0)
            return open;
        from = close + 1;
    }
}

QString TFDMisc::prepare_InputForSpecialSymbols(const QString &targetText, int codePage)
{
    QString out;
    out.reserve(targetText.size());
    qsizetype i = 0;
    while (i < targetText.size()) {
        const QChar c = targetText.at(i);
        if (c != u'[') {
            out += c;
            ++i;
            continue;
        }
        // Uses the same pairing as find_UnclosedBracket, but an unclosed bracket discards
        // everything built so far.
        const qsizetype close = targetText.indexOf(u']', i + 1);
        if (close < 0)
            return {}; // an opening bracket without its closing one
        // The text between the brackets is expanded; "[]" gives an empty symbol, which
        // expandSymbol returns as is.
        out += expandSymbol(targetText.mid(i + 1, close - i - 1), codePage);
        i = close + 1;
    }
    // Escapes are replaced after expansion. A "\t" typed outside brackets becomes a tab too, as
    // does any such sequence that expansion leaves behind.
    return replaceEscapes(out);
}

QString TFDMisc::prepare_SpecialSymbol(const QString &targetText)
{
    // Only a whole-text match counts: "#10" becomes a line feed, but "x#10" only has its backslash
    // escapes converted.
    const QString up = targetText.toUpper();
    for (const auto &n : kSymbolNames)
        if (up == QLatin1String(n.name))
            return replaceEscapes(QString::fromLatin1(n.output));
    return replaceEscapes(targetText);
}

int TFDMisc::StrToCase_FullMatch(const QString &Selector, const QStringList &CaseList)
{
    for (qsizetype i = 0; i < CaseList.size(); ++i)
        if (Selector.compare(CaseList.at(i), Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TFDMisc::StrToCase_PosMatch(const QString &Selector, const QStringList &CaseList)
{
    for (qsizetype i = 0; i < CaseList.size(); ++i)
        if (!CaseList.at(i).isEmpty() && Selector.contains(CaseList.at(i)))
            return static_cast<int>(i);
    return -1;
}

namespace {

QString padSide(QString s, const QString &pad, int count, bool left)
{
    if (pad.isEmpty())
        return s; // nothing to add; an empty pad would never reach the length
    // Whole copies of the pad are added only while the next one still fits. "ab" padded with "xyz"
    // to 6 gives "xyzab" (5), since one more copy would give 8. A source already at or over the
    // count stays unchanged.
    while (s.size() + pad.size() <= count)
        s = left ? pad + s : s + pad;
    return s;
}

} // namespace

QString TFDMisc::padString(const QString &src_Value, const QString &pad_Value, int pad_Count, TPadCase pad_Case)
{
    switch (pad_Case) {
    case pcLeft:
        return padSide(src_Value, pad_Value, pad_Count, true);
    case pcRight:
        return padSide(src_Value, pad_Value, pad_Count, false);
    case pcCenter: {
        // The left half is padded to count div 2 and the right half to the
        // rest, so an odd count is reached too.
        const qsizetype half = src_Value.size() / 2;
        // Example: "abcd" with "*" and count 9 gives half 2 and leftCount 4. The left side becomes
        // "**ab" and the right side, with count 5, becomes "cd***", so the result is "**abcd***".
        const int leftCount = pad_Count / 2;
        return padSide(src_Value.left(half), pad_Value, leftCount, true) +
               padSide(src_Value.mid(half), pad_Value, pad_Count - leftCount, false);
    }
    }
    // A pad case outside the three handled returns the source unchanged.
    return src_Value;
}

// ---- Replacing, removing, testing ------------------------------------------------------

QString TFDMisc::replace_Symbol(const QString &inputValue, QChar target_Symbol, QChar replace_Symbol)
{
    QString out = inputValue;
    // Every occurrence is replaced; the overloads differ only in returning a copy or editing in
    // place.
    out.replace(target_Symbol, replace_Symbol);
    return out;
}

bool TFDMisc::replace_Symbol(QChar target_Symbol, QChar replace_Symbol, QString &Value)
{
    Value.replace(target_Symbol, replace_Symbol);
    return true;
}

bool TFDMisc::remove_SubString(const QString &subString, QString &Value)
{
    if (subString.isEmpty())
        return true; // nothing to remove: the value stays as it is
    if (subString.size() == 1) {
        // A single character is removed everywhere in one pass.
        Value.remove(subString.at(0));
        return true;
    }
    // Deleting the first occurrence again and again also removes what the
    // deletions join together: "ab" out of "aabb" leaves nothing.
    qsizetype at;
    // Each search restarts from the beginning, which is what catches occurrences joined by earlier
    // deletions.
    while ((at = Value.indexOf(subString)) >= 0)
        Value.remove(at, subString.size());
    return true;
}

bool TFDMisc::remove_NotDigitSymbols(QString &Value)
{
    QString digits;
    digits.reserve(Value.size());
    // Only ASCII '0'-'9' are kept, while the check_ functions below use QChar::isDigit, which also
    // accepts other Unicode digits.
    for (const QChar c : Value)
        if (c >= u'0' && c <= u'9')
            digits += c;
    Value = digits;
    return true;
}

bool TFDMisc::check_For_DigitSymbols(const QString &target)
{
    return std::any_of(target.cbegin(), target.cend(), [](QChar c) { return c.isDigit(); });
}

bool TFDMisc::check_For_LowerSymbols(const QString &target)
{
    return std::any_of(target.cbegin(), target.cend(), [](QChar c) { return c.isLower(); });
}

bool TFDMisc::check_For_UpperSymbols(const QString &target)
{
    return std::any_of(target.cbegin(), target.cend(), [](QChar c) { return c.isUpper(); });
}

bool TFDMisc::check_All_SymbolsAreDigits(const QString &target)
{
    // all_of is true for an empty string, so "" counts as all digits.
    return std::all_of(target.cbegin(), target.cend(), [](QChar c) { return c.isDigit(); });
}

bool TFDMisc::check_For_SpecialSymbols(const QString &target)
{
    return std::any_of(target.cbegin(), target.cend(), [](QChar c) { return kSpecialSymbols.contains(c); });
}

bool TFDMisc::check_ForDot(const QString &target_Value)
{
    // Either '.' or ',' is accepted as the decimal separator.
    return target_Value.contains(u'.') || target_Value.contains(u',');
}

bool TFDMisc::check_ForDotPosition(const QString &target_Value, int target_DigitsCount)
{
    // A dot is preferred over a comma, and the characters after it are counted: "3.14" with 2
    // gives 4 - 2 = 2, so the result is true.
    qsizetype at = target_Value.indexOf(u'.');
    if (at < 0)
        at = target_Value.indexOf(u',');
    if (at < 0)
        return false;
    return target_Value.size() - (at + 1) == target_DigitsCount;
}

bool TFDMisc::set_DotPosition(QString &target_Value, int target_DigitsCount)
{
    // A negative count is rejected and the value is left untouched.
    if (target_DigitsCount < 0)
        return false;
    const qsizetype len = target_Value.size();
    // Short values get leading zeros: "5" with 3 becomes "0.005" and "123" with 3 becomes "0.123".
    // Otherwise the dot is inserted: "12345" with 2 becomes "123.45", and a count of 0 gives
    // "12345.".
    if (len <= target_DigitsCount)
        target_Value = QStringLiteral("0.") + QString(target_DigitsCount - len, u'0') + target_Value;
    else
        target_Value.insert(len - target_DigitsCount, u'.');
    return true;
}
