// Import of article files in both CSV layouts, the whole-file way the window
// and qnctl read them.
//
// Input: byte 0 picks the layout (bit 0: the old one) and the old layout's
// code page (bits 1-2); the rest is the file. A refused file hands out no
// rows; every row of an accepted file is one the register accepts (lengths,
// ranges, code pages, no control characters, the request keeps its fields
// apart); an export of the rows is stable: exporting, importing that export
// and exporting again gives the same bytes.
#include "FuzzCheck.h"

#include "app/ArticleCsv.h"
#include "app/EcrText.h"
#include "app/TArticle.h"
#include "app/TArticleOperations.h"
#include "misc/CodePages.h"

#include <exception>

using namespace qn::app;

namespace {

const int kCodePages[] = {1251, 1250, qn::cp::kUtf8, 1251};

void checkRegisterAccepts(const TArticle &a, int row)
{
    const QString where = QStringLiteral("row %1").arg(row);
    for (int f = 0; f < ArticleFieldCount; ++f) {
        const TArticleFieldInfo &info = articleFieldInfo(f);
        const QString text = a.fieldText(info.field);
        switch (info.kind) {
        case TArticleFieldKind::Integer:
            if (!text.isEmpty()) {
                const auto v = parseInteger(text);
                FUZZ_CHECK_MSG(v && *v >= info.minimum && *v <= info.maximum, where);
            }
            break;
        case TArticleFieldKind::Text8:
        case TArticleFieldKind::Text:
            FUZZ_CHECK_MSG(text.size() <= info.size, where + QStringLiteral(" field %1").arg(info.name));
            for (QChar c : text)
                FUZZ_CHECK_MSG(c.unicode() >= 0x20 && c.unicode() != 0x7F, where);
            if (info.field == TArticleField::Name) {
                for (char32_t c : text.toUcs4())
                    FUZZ_CHECK_MSG(isEcrNameChar(c), where);
                // The register prints what was imported.
                FUZZ_CHECK_MSG(ecrToUTF(UTFtoEcr(text)) == text, where);
            } else {
                FUZZ_CHECK_MSG(fitsCodePage1251(text), where + QStringLiteral(" field %1: %2").arg(info.name, text));
            }
            break;
        default:
            break;
        }
        // A value that imported is one the table takes when typed again.
        TArticle typed;
        try {
            typed.setFieldText(info.field, text);
        } catch (const std::exception &e) {
            qnfuzz::fail(__FILE__, __LINE__, "imported value refused when typed",
                         where + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    // The request that programs the row keeps its fields apart.
    static const qsizetype tabs = TArticleOperations::articleProgrammingText(TArticle{}, 1).count(u'\t');
    FUZZ_CHECK_MSG(TArticleOperations::articleProgrammingText(a, a.PLU.value_or(1)).count(u'\t') == tabs, where);
}

QByteArray exportRows(const std::vector<TArticle> &rows)
{
    QStringList lines{csvHeaderLine()};
    for (const TArticle &a : rows)
        lines << csvRowLine(a);
    return csvFileBytes(lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const TCsvLayout layout = (bytes[0] & 1) ? TCsvLayout::Old : TCsvLayout::New;
    TCsvReadOptions options;
    options.oldCodePage = kCodePages[(bytes[0] >> 1) & 3];
    const QByteArray file(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));

    const TCsvImport imported = readCsvBytes(file, layout, options);
    if (!imported.ok()) {
        FUZZ_CHECK(imported.rows.empty());
        FUZZ_CHECK(!imported.fileError.isEmpty() || imported.badLineCount > 0);
        FUZZ_CHECK(imported.badLines.size() <= qMin(imported.badLineCount, kCsvListedErrors));
        FUZZ_CHECK(!imported.failureText(QStringLiteral("f.csv")).isEmpty());
        return 0;
    }
    FUZZ_CHECK(imported.badLines.isEmpty());
    for (size_t i = 0; i < imported.rows.size(); ++i)
        checkRegisterAccepts(imported.rows[i], int(i) + 1);
    if (imported.rows.empty())
        return 0;

    const QByteArray first = exportRows(imported.rows);
    const TCsvImport again = readCsvBytes(first, TCsvLayout::New);
    FUZZ_CHECK_MSG(again.ok(), again.failureText(QStringLiteral("export")));
    FUZZ_CHECK(again.rows.size() == imported.rows.size());
    const QByteArray second = exportRows(again.rows);
    FUZZ_CHECK_MSG(second == first, qnfuzz::show(first) + QStringLiteral("\n") + qnfuzz::show(second));
    return 0;
}
