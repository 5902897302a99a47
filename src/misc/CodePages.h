// Conversion between Unicode text and the 8-bit Windows code pages the system
// speaks (1250, 1251, 1252), with our own tables so that no ICU is needed.
#pragma once

#include <QByteArray>
#include <QString>

namespace qn::cp {

// Code page numbers with a meaning beyond their own table.
constexpr int kSystemAnsi = 0; // the platform's 8-bit code page: read as 1252 here
constexpr int kUtf8 = 65001;

// True for 0, 1250, 1251, 1252 and 65001.
bool isSupported(int codePage);

// Unicode -> 8-bit text. Combining sequences are precomposed where the code
// page has the composed letter, remaining non-spacing marks are dropped and
// any other character the page cannot represent becomes "?" (one per code
// point). An unsupported code page gives an empty result.
QByteArray encode(const QString &text, int codePage);

// 8-bit text -> Unicode. Every byte maps to one character; bytes the code page
// leaves undefined become the C1 control of the same value (0x81 -> U+0081),
// as on Windows. An unsupported code page gives an empty result.
QString decode(const QByteArray &bytes, int codePage);

// The character one byte denotes in a code page (U+0000 for an unsupported page).
QChar decodeByte(unsigned char byte, int codePage);

} // namespace qn::cp
