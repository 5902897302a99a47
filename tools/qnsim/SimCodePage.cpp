#include "qnsim/SimCodePage.h"

#include <QHash>

namespace qnsim {
namespace {

// Unicode of the Windows-1251 bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
// 0x98 has no letter in Windows-1251; it is kept as the C1 control U+0098.
constexpr char16_t kUpper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0098, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

struct SerbianLetter {
    unsigned char byte;
    char16_t letter;
};

// The register's own letters in place of Ъ Ы Ь Э Ю ъ ы ь э ю.
constexpr SerbianLetter kSerbian[] = {
    {0xDA, 0x0110}, {0xDB, 0x017D}, {0xDC, 0x0106}, {0xDD, 0x010C}, {0xDE, 0x0160},
    {0xFA, 0x0111}, {0xFB, 0x017E}, {0xFC, 0x0107}, {0xFD, 0x010D}, {0xFE, 0x0161},
};

char16_t cp1251Char(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return char16_t(0x0410 + (b - 0xC0));
    return kUpper[b - 0x80];
}

struct Tables {
    char16_t toUnicode[256];
    QHash<char16_t, unsigned char> toByte;
};

const Tables &tables()
{
    static const Tables t = [] {
        Tables r;
        for (int b = 0; b < 256; ++b) {
            r.toUnicode[b] = cp1251Char(static_cast<unsigned char>(b));
            if (b >= 0x80)
                r.toByte.insert(r.toUnicode[b], static_cast<unsigned char>(b));
        }
        // The Windows-1251 letters at the ten positions still encode to them
        // (the register then shows its own letter there).
        for (const auto &s : kSerbian) {
            r.toUnicode[s.byte] = s.letter;
            r.toByte.insert(s.letter, s.byte);
        }
        return r;
    }();
    return t;
}

} // namespace

QString fromRegister(const QByteArray &bytes)
{
    const Tables &t = tables();
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(QChar(t.toUnicode[static_cast<unsigned char>(c)]));
    return out;
}

QByteArray toRegister(const QString &text)
{
    const Tables &t = tables();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        auto it = t.toByte.constFind(u);
        out.append(it == t.toByte.constEnd() ? '?' : char(it.value()));
    }
    return out;
}

QString fromCp1251(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(QChar(cp1251Char(static_cast<unsigned char>(c))));
    return out;
}

} // namespace qnsim
