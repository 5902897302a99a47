// The two CSV layouts of article files: the old import layout (Windows-1251
// unless a byte-order mark says otherwise) and the new layout (UTF-8), which
// is also the export layout. Pure functions; the loops with progress and
// messages are in TArticleOperations.
#pragma once

#include "app/TArticle.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

enum class TCsvLayout { Old, New };

namespace qn::app {

// The file's text in the layout's encoding, split into lines at CR LF, LF or
// CR; a final line break gives no empty last line. Throws EFDException when
// the file cannot be read.
QStringList loadCsvLines(const QString &fileName, TCsvLayout layout);
// The same for bytes already in memory.
QStringList decodeCsvLines(const QByteArray &bytes, TCsvLayout layout);

// One data line as a new row: columns cleaned, assigned and (old layout) the
// VAT number mapped to its letter. Throws EFDException when a value is refused.
TArticle parseCsvLine(const QString &line, TCsvLayout layout);

// Export lines, without the line end.
QString csvHeaderLine();
QString csvRowLine(const TArticle &article);

// Bytes of an export file: UTF-8 byte-order mark, then every line with CR LF.
QByteArray csvFileBytes(const QStringList &lines);

} // namespace qn::app
