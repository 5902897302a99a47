// Text helpers of the article operations: the register's own code page for
// article names and the field extractor for the register's answers.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QtGlobal>

namespace qn::app {

// Register bytes -> Unicode. The register's code page is Windows-1251 with
// the ten positions DA-DE and FA-FE holding the Serbian Latin letters
// Đ Ž Ć Č Š đ ž ć č š.
QString ecrToUTF(const QByteArray &inStr);

// Unicode -> register bytes. The ten Serbian Latin letters take their register
// positions, everything else its Windows-1251 byte; characters without a place
// become what the Windows-1251 conversion substitutes ("?").
QByteArray UTFtoEcr(const QString &inStr);

// Names of the old CSV layout: plain Windows-1251, the ten register letters
// are not applied.
QString importStrToUTF(const QByteArray &inStr);

// True when the register can print `c` in an article name: a character of
// Windows-1251 or one of the ten register letters, but not the six Windows-1251
// letters whose positions the register gives to those letters (Ъ Ы Ь Э Ю ъ ы
// ь э ю), nor a control character.
bool isEcrNameChar(char32_t c);
// The register letter printed for the byte at which Windows-1251 has `c`
// (Ъ -> Đ), or 0 when `c` is not one of the six displaced letters.
char16_t ecrLetterInPlaceOf(char32_t c);

// The field of `text` at `index`: index 0 is the text before the first
// delimiter; two delimiters in a row give an empty field; an index beyond the
// last delimiter gives an empty text.
QString get_FieldByIndex(QChar delimiter, quint8 index, const QString &text);

} // namespace qn::app
