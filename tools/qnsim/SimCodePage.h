// The register's 8-bit code page: Windows-1251 with the ten Serbian Latin
// letters Đ Ž Ć Č Š đ ž ć č š at DA-DE and FA-FE.
#pragma once

#include <QByteArray>
#include <QString>

namespace qnsim {

// Register bytes to Unicode.
QString fromRegister(const QByteArray &bytes);

// Unicode to register bytes; a character the register cannot show becomes '?'.
QByteArray toRegister(const QString &text);

// Plain Windows-1251 (without the Serbian letters), used for logs of raw bytes.
QString fromCp1251(const QByteArray &bytes);

} // namespace qnsim
