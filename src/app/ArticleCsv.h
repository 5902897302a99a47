// The two CSV layouts of article files: the old import layout (an 8-bit code
// page unless a byte-order mark or the text itself says UTF-8) and the new
// layout (UTF-8), which is also the export layout. Pure functions; the loops
// with progress and messages are in TArticleOperations.
#pragma once

#include "app/TArticle.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

enum class TCsvLayout { Old, New };

namespace qn::app {

// An article file holds at most as many data rows as the register holds
// articles; longer lines than this are no article lines.
constexpr int kCsvMaxDataRows = 24000;
constexpr qsizetype kCsvMaxLineBytes = 64 * 1024;
// Bad lines named in a refusal; the rest are counted.
constexpr int kCsvListedErrors = 20;

// How an old-layout file without a byte-order mark is read. UTF-8 is
// recognised by itself; otherwise the file is read in this code page:
// 1251 (Cyrillic Windows; the ten bytes the register gives to the Serbian
// Latin letters are read as those letters) or 1250 (Latin Windows), or
// qn::cp::kUtf8 to insist on UTF-8.
struct TCsvReadOptions {
    int oldCodePage = 1251;
    // Ask before importing names that look like text of the other code page
    // (a Cyrillic letter inside a Latin word, as a 1250 file read as 1251
    // gives). Off when the user named the code page for this very file.
    bool askWhenNamesLookWrong = true;
};

// The code page names as the user gives them ("1251", "cp1250",
// "windows-1250", "utf-8", ...); 0 for a name that is none of the three.
int csvCodePageFromName(const QString &name);
// "Windows-1251", "Windows-1250", "UTF-8", "UTF-16".
QString csvCodePageName(int codePage);

struct TCsvLineProblem {
    qint64 line = 0; // 1-based line number in the file
    QString text;
};

// The outcome of reading a whole article file. Nothing of a refused file is
// kept: rows is empty unless ok().
struct TCsvImport {
    std::vector<TArticle> rows;
    QString fileError;                   // a refusal of the whole file (unreadable, a limit, the encoding)
    QList<TCsvLineProblem> badLines;     // the first kCsvListedErrors refused lines
    int badLineCount = 0;                // all refused lines
    int defaultedRows = 0;               // rows where an empty VAT, Stock group or PriceType took the default
    int codePage = 0;                    // what the file was read as (1250, 1251, kUtf8, 1200 for UTF-16)
    QList<TCsvLineProblem> suspectNames; // names that look like the other code page (the first few)
    qint64 lines = 0;                    // lines in the file, header and blank lines included

    bool ok() const { return fileError.isEmpty() && badLineCount == 0; }
    // The refusal as shown to the user: the file, the table unchanged, then
    // the reason or the bad lines, one per line.
    QString failureText(const QString &fileName) const;
    // The question asked before importing suspect names.
    QString suspectNamesQuestion() const;
    // What the import filled in, or empty.
    QString defaultsNote() const;
};

// Progress of a file being read: called for every data line and now and then
// for other lines with the line number and the number of lines in the file
// (0 while the file is first checked).
using TCsvProgress = std::function<void(qint64 line, qint64 lines)>;

// Reads the whole file in the layout, checking it completely before anything
// is handed out. Never holds more than one line beyond the rows it builds.
TCsvImport readCsvFile(const QString &fileName, TCsvLayout layout, const TCsvReadOptions &options = {},
                       const TCsvProgress &progress = {});
// The same for an open device that can seek, and for bytes in memory.
TCsvImport readCsvDevice(QIODevice &in, TCsvLayout layout, const TCsvReadOptions &options = {},
                         const TCsvProgress &progress = {});
TCsvImport readCsvBytes(const QByteArray &bytes, TCsvLayout layout, const TCsvReadOptions &options = {});

// The text split into lines at CR LF, LF or CR in the layout's encoding (the
// rules of readCsvFile); a final line break gives no empty last line.
QStringList decodeCsvLines(const QByteArray &bytes, TCsvLayout layout, const TCsvReadOptions &options = {});

// One field of a line: a field that starts with a double quote runs to its
// closing quote and a doubled quote inside it is one quote, so ";" may stand
// inside; other fields end at the next ";". A line that does not keep to this
// (written before quotes were doubled) is read with the closing quote the
// first one followed by ";" or the line end, its quotes taken as they stand.
// A quoted field without a closing quote is read as an unquoted one.
struct TCsvField {
    QString text;
    bool quoted = false;
};
QList<TCsvField> splitCsvLine(const QString &line);
// Blank lines and lines of separators only (";;;;", as spreadsheets add):
// every field empty or blanks.
bool isEmptyCsvLine(const QString &line);

// One data line as a new row: columns cleaned, an empty VAT, Stock group or
// PriceType given the new row's default (*defaulted set), the old layout's
// tax group numbers mapped to their letters, then assigned. Throws
// EFDException when a value is refused.
TArticle parseCsvLine(const QString &line, TCsvLayout layout, bool *defaulted = nullptr);

// Export lines, without the line end. Every value is quoted; a quote inside a
// value is doubled.
QString csvHeaderLine();
QString csvRowLine(const TArticle &article);

// Bytes of an export file: UTF-8 byte-order mark, then every line with CR LF.
QByteArray csvFileBytes(const QStringList &lines);

} // namespace qn::app
