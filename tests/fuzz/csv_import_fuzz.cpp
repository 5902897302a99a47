// Import of article files in both CSV layouts.
//
// Input: byte 0 picks the layout (bit 0: the old one), the rest is the file.
// Every row that imports must be one the register accepts (lengths, ranges,
// code pages, no control characters that would break the request's fields),
// and an export of the imported rows is stable: exporting, importing that
// export and exporting again gives the same bytes.
#include "FuzzCheck.h"

#include "app/ArticleCsv.h"
#include "app/EcrText.h"
#include "app/TArticle.h"
#include "app/TArticleOperations.h"

#include <exception>
#include <optional>

using namespace qn::app;

namespace {

// Rows read per input: enough for every row-to-row effect, small enough to stay fast.
constexpr int kMaxRows = 64;

std::optional<TArticle> tryParse(const QString &line, TCsvLayout layout)
{
    try {
        return parseCsvLine(line, layout);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void checkRegisterAccepts(const TArticle &a, const QString &line)
{
    const QString where = QStringLiteral("line %1").arg(qnfuzz::show(line));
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
            FUZZ_CHECK_MSG(text.size() <= info.size, where);
            for (QChar c : text)
                FUZZ_CHECK_MSG(c.unicode() >= 0x20 && c.unicode() != 0x7F, where);
            if (info.kind == TArticleFieldKind::Text8)
                FUZZ_CHECK_MSG(fitsCodePage1251(text), where);
            break;
        default:
            break;
        }
    }
    // The name goes in the register's own code page.
    FUZZ_CHECK_MSG(ecrToUTF(UTFtoEcr(a.Name)) == a.Name, where);
    // The request that programs the row keeps its fields apart.
    static const qsizetype tabs = TArticleOperations::articleProgrammingText(TArticle{}, 1).count(u'\t');
    FUZZ_CHECK_MSG(TArticleOperations::articleProgrammingText(a, a.PLU.value_or(1)).count(u'\t') == tabs, where);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const TCsvLayout layout = (bytes[0] & 1) ? TCsvLayout::Old : TCsvLayout::New;
    const QByteArray file(reinterpret_cast<const char *>(bytes + 1), qsizetype(size - 1));
    const QStringList lines = decodeCsvLines(file, layout);

    QList<TArticle> rows;
    // The first line is the header.
    for (qsizetype i = 1; i < lines.size() && rows.size() < kMaxRows; ++i) {
        for (QChar c : lines[i])
            FUZZ_CHECK(c != u'\r' && c != u'\n');
        if (auto a = tryParse(lines[i], layout)) {
            checkRegisterAccepts(*a, lines[i]);
            rows << *a;
        }
    }
    if (rows.isEmpty())
        return 0;

    auto exportRows = [](const QList<TArticle> &list) {
        QStringList out{csvHeaderLine()};
        for (const TArticle &a : list)
            out << csvRowLine(a);
        return csvFileBytes(out);
    };
    const QByteArray first = exportRows(rows);
    const QStringList exported = decodeCsvLines(first, TCsvLayout::New);
    FUZZ_CHECK(exported.size() == rows.size() + 1);
    QList<TArticle> again;
    for (qsizetype i = 1; i < exported.size(); ++i) {
        auto a = tryParse(exported[i], TCsvLayout::New);
        FUZZ_CHECK_MSG(a.has_value(), QStringLiteral("exported line refused: %1").arg(qnfuzz::show(exported[i])));
        again << *a;
    }
    const QByteArray second = exportRows(again);
    FUZZ_CHECK_MSG(second == first, qnfuzz::show(first) + QStringLiteral("\n") + qnfuzz::show(second));
    return 0;
}
