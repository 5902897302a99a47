// The bracket notation of texts typed for the register ("[LF]", "[1B!08]",
// "\t") and the delimiter names of command descriptions.
//
// Input: a UTF-8 text. The conversion only ever shortens a text (every
// notation is longer than what it stands for), leaves a text without
// notation alone, and refuses an opening bracket that is never closed.
#include "FuzzCheck.h"

#include "misc/TFDMisc.h"

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    const QString in = QString::fromUtf8(reinterpret_cast<const char *>(bytes), qsizetype(size));
    const QString out = TFDMisc::prepare_InputForSpecialSymbols(in);
    FUZZ_CHECK_MSG(out.size() <= in.size(), qnfuzz::show(in) + QStringLiteral(" -> ") + qnfuzz::show(out));
    if (!in.contains(u'[') && !in.contains(u'\\'))
        FUZZ_CHECK(out == in);
    if (in.lastIndexOf(u'[') > in.lastIndexOf(u']'))
        FUZZ_CHECK(out.isEmpty());
    // Text between groups is copied: a group-free prefix stays in front.
    const qsizetype firstSpecial = [&] {
        const qsizetype b = in.indexOf(u'['), s = in.indexOf(u'\\');
        return b < 0 ? s : (s < 0 ? b : qMin(b, s));
    }();
    if (firstSpecial > 0 && !out.isEmpty())
        FUZZ_CHECK(out.startsWith(in.left(firstSpecial)));

    const QString symbol = TFDMisc::prepare_SpecialSymbol(in);
    FUZZ_CHECK(symbol.size() <= qMax<qsizetype>(in.size(), 2));
    if (!in.contains(u'\\') && symbol != in)
        FUZZ_CHECK(symbol.size() <= 2); // only a known name is replaced, by one or two control characters
    return 0;
}
