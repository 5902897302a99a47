// Taking the register's answers apart: the tab-field extractor of the article
// answers, the delimited-value helpers, the comma-structured answers and the
// parameter-by-parameter parsing of the command descriptions.
//
// Input: bytes 0-7 describe up to six output parameters for the
// parameter-by-parameter parsing; the rest is the answer, read as
// Windows-1251 as the engine reads it. Every value taken out must be a piece
// of the answer, the fields must put the answer back together, and nothing
// may loop or read outside the text.
#include "FuzzCheck.h"

#include "app/EcrText.h"
#include "fd/commands/OutputParsing.h"
#include "fd/commands/TIOParameters.h"
#include "misc/CodePages.h"
#include "misc/TFDMisc.h"

using qn::app::get_FieldByIndex;

namespace {

void checkIndexedFields(const QString &text, QChar delimiter)
{
    const qsizetype n = text.count(delimiter);
    if (n > 254)
        return; // the index is one byte
    QStringList fields;
    for (int i = 0; i <= n; ++i) {
        const QString f = get_FieldByIndex(delimiter, quint8(i), text);
        FUZZ_CHECK(!f.contains(delimiter));
        fields << f;
    }
    FUZZ_CHECK_MSG(fields.join(delimiter) == text, qnfuzz::show(text));
    FUZZ_CHECK(get_FieldByIndex(delimiter, quint8(n + 1), text).isEmpty());
}

void checkAnswerList(const QString &text)
{
    QStringList list;
    const QStringList delimiters{QStringLiteral("\t")};
    const int count = TFDMisc::fillAnswerList(text, &delimiters, &list);
    FUZZ_CHECK(count == list.size());
    const QString joined = list.join(u'\t');
    // A final delimiter gives no empty last field.
    FUZZ_CHECK_MSG(joined == text || joined + u'\t' == text, qnfuzz::show(text));
}

void checkValuesAfterDelimiters(const QString &text)
{
    const QStringList delimiters{QStringLiteral(","), QStringLiteral(";;"), QStringLiteral("\t")};
    for (bool firstEmpty : {false, true}) {
        QStringList values;
        TFDMisc::get_Values_AfterDelimiters(text, firstEmpty, &delimiters, &values);
        FUZZ_CHECK(values.size() <= text.size() + 1);
        for (const QString &v : values) {
            FUZZ_CHECK(text.contains(v));
            FUZZ_CHECK(!v.contains(u',') && !v.contains(u'\t'));
        }
    }
}

void checkCommaStructured(const QString &text)
{
    for (int parts : {2, 3}) {
        TIOParameters out;
        for (int i = 0; i < parts; ++i)
            out.Add();
        const int code = fdcmd::parseCommaStructured(out, text, parts);
        if (code != 0) {
            FUZZ_CHECK(text.size() >= 2);
            continue;
        }
        if (text.size() < 2)
            continue;
        QString rebuilt = out.GetItem(0)->Value() + u',' + out.GetItem(1)->Value();
        if (parts == 3)
            rebuilt += u',' + out.GetItem(2)->Value();
        FUZZ_CHECK_MSG(rebuilt == text, qnfuzz::show(text));
    }
}

// Delimiter texts as command descriptions write them, names included.
const char *const kDelimiters[] = {"\t", ",", ";", "TAB", "[LF]", "", "ab", "#13", "\\t", "NEW LINE"};

void checkDelimiterAttributes(const quint8 *config, const QString &text)
{
    TIOParameters out;
    const int count = 1 + config[0] % 6;
    for (int i = 0; i < count; ++i) {
        const quint8 a = config[1 + i];
        const quint8 b = config[7 - i];
        TDelimiterAttribute &d = out.Add()->Delimiter();
        d.setDelimiterType(TDelimiterType(a % 3));
        d.setRelativePosition((a & 4) ? TDelimiterPositionStyle::BeforeParameter
                                      : TDelimiterPositionStyle::AfterParameter);
        d.setValue(QString::fromLatin1(kDelimiters[(a >> 3) % std::size(kDelimiters)]));
        // Lengths and positions include the negative and the huge.
        d.setLength(qint32(qint8(b)) * ((a & 0x80) ? 1000000 : 1));
        d.setPosition(qint32(qint8(b ^ a)) * ((b & 0x80) ? 1 : 3));
    }
    QStringList fields;
    fdcmd::parseByDelimiterAttributes(out, text, fields, true);
    for (int i = 0; i < out.Count(); ++i) {
        const QString v = out.GetItem(i)->Value();
        FUZZ_CHECK_MSG(text.contains(v), QStringLiteral("value %1 of %2").arg(i).arg(qnfuzz::show(v)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const quint8 *bytes, size_t size)
{
    if (size < 8)
        return 0;
    const QString text =
        qn::cp::decode(QByteArray(reinterpret_cast<const char *>(bytes + 8), qsizetype(size - 8)), 1251);
    checkIndexedFields(text, u'\t');
    checkIndexedFields(text, u',');
    checkAnswerList(text);
    checkValuesAfterDelimiters(text);
    checkCommaStructured(text);
    checkDelimiterAttributes(bytes, text);
    return 0;
}
