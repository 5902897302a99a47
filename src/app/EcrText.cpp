/*
 * Converts between Unicode and the register's bytes by running the Windows-1251 conversion of
 * qn::cp and then patching the ten positions listed in kEcrLetters, which the two lookups search
 * linearly in each direction, returning 0 for no match. isEcrNameChar and ecrLetterInPlaceOf apply
 * the same table to single characters; get_FieldByIndex splits answer texts without regard to any
 * code page.
 */
#include "app/EcrText.h"

#include "misc/CodePages.h"

namespace qn::app {

namespace {

// The register's reassigned positions and their letters.
struct TEcrLetter {
    unsigned char byte;
    char16_t letter;
};

// clang-format off
constexpr TEcrLetter kEcrLetters[] = {
    {0xDA, u'\u0110'}, {0xDB, u'\u017D'}, {0xDC, u'\u0106'}, {0xDD, u'\u010C'}, {0xDE, u'\u0160'},
    {0xFA, u'\u0111'}, {0xFB, u'\u017E'}, {0xFC, u'\u0107'}, {0xFD, u'\u010D'}, {0xFE, u'\u0161'},
};
// clang-format on

char16_t letterOfByte(unsigned char b)
{
    for (const auto &e : kEcrLetters)
        if (e.byte == b)
            return e.letter;
    return 0;
}

unsigned char byteOfLetter(char16_t c)
{
    for (const auto &e : kEcrLetters)
        if (e.letter == c)
            return e.byte;
    return 0;
}

} // namespace

QString ecrToUTF(const QByteArray &inStr)
{
    QString out = qn::cp::decode(inStr, 1251);
    // Every byte decodes to one character, so the positions line up.
    for (qsizetype i = 0; i < inStr.size(); ++i)
        if (const char16_t c = letterOfByte(static_cast<unsigned char>(inStr[i])))
            out[i] = QChar(c);
    return out;
}

QByteArray UTFtoEcr(const QString &inStr)
{
    // A first pass looks for any register letter; without one the whole text goes through a single
    // 1251 conversion.
    bool any = false;
    for (QChar c : inStr)
        any = any || byteOfLetter(c.unicode()) != 0;
    if (!any)
        return qn::cp::encode(inStr, 1251);
    QByteArray out;
    out.reserve(inStr.size());
    qsizetype start = 0; // start of the run of ordinary characters
    // The loop runs one step past the end so that the last run of ordinary characters is flushed:
    // for "xLy" with L a register letter, "x" is encoded at i=1 and L's byte appended, then "y" is
    // encoded at i=3 with no byte after it.
    for (qsizetype i = 0; i <= inStr.size(); ++i) {
        const unsigned char b = i < inStr.size() ? byteOfLetter(inStr[i].unicode()) : 0;
        if (i < inStr.size() && b == 0)
            continue;
        out += qn::cp::encode(inStr.mid(start, i - start), 1251);
        if (b)
            out += char(b);
        start = i + 1;
    }
    return out;
}

QString importStrToUTF(const QByteArray &inStr)
{
    return qn::cp::decode(inStr, 1251);
}

bool isEcrNameChar(char32_t c)
{
    // C0 controls, DEL and the C1 range are refused; characters beyond U+FFFF are refused below,
    // as 1251 has none.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
        return false;
    if (c < 0x80)
        return true;
    if (c > 0xFFFF)
        return false;
    if (byteOfLetter(char16_t(c)))
        return true;
    const QByteArray b = qn::cp::encode(QString(QChar(char16_t(c))), 1251);
    // A '?' here can only be the conversion's substitute, since a literal '?' was already accepted
    // as ASCII; a byte at one of the register positions is refused because the register prints
    // another letter there.
    return b.size() == 1 && b[0] != '?' && !letterOfByte(static_cast<unsigned char>(b[0]));
}

char16_t ecrLetterInPlaceOf(char32_t c)
{
    if (c < 0x80 || c > 0xFFFF)
        return 0;
    const QByteArray b = qn::cp::encode(QString(QChar(char16_t(c))), 1251);
    return b.size() == 1 ? letterOfByte(static_cast<unsigned char>(b[0])) : 0;
}

// With TAB and "0\tA\tB", index 2 passes the delimiters at 1 and 3, starts at 4 and returns "B";
// index 3 finds no third delimiter and returns an empty text.
QString get_FieldByIndex(QChar delimiter, quint8 index, const QString &text)
{
    qsizetype start = 0;
    for (int count = 0; count < index; ++count) {
        const qsizetype d = text.indexOf(delimiter, start);
        if (d < 0)
            return QString();
        start = d + 1;
    }
    const qsizetype end = text.indexOf(delimiter, start);
    return text.mid(start, end < 0 ? -1 : end - start);
}

} // namespace qn::app
