// Taking answers apart into output parameters: by fields, pedal data, the
// delimiter attributes of each parameter and the comma-structured answers.
#include "fd/commands/OutputParsing.h"
#include "fd/commands/ParamChecks.h"
#include "fd/commands/TIOParameters.h"

#include <gtest/gtest.h>

using namespace fdcmd;
using DT = TDelimiterType;
using RP = TDelimiterPositionStyle;

namespace {

// Checks the functions that split a device answer into the values of a TIOParameters list. build
// appends one item per Delim and copies its delimiter type, relative position, value, position,
// length and pedal mode onto that item. values reads the item values back in order, so each case
// can compare a whole list at once. The cases split answers in four ways: by ready fields, by
// pedal data, by each item's own delimiter attributes, and by comma-structured answers that return
// a result code. A default Delim, written {}, is a one-character tab placed after the parameter,
// with no pedal data.
struct Delim {
    DT type = DT::Character;
    RP where = RP::AfterParameter;
    const char *value = "\t";
    // Position -1 is only used by character and text delimiters; the position-based cases below
    // set their own position and length.
    qint32 position = -1;
    qint32 length = 1;
    TPedalOutputCase pedal = TPedalOutputCase::noIndirectPedalData;
};

void build(TIOParameters &out, std::initializer_list<Delim> delims)
{
    for (const Delim &d : delims) {
        TIOItem *item = out.Add();
        item->Delimiter().setDelimiterType(d.type);
        item->Delimiter().setRelativePosition(d.where);
        item->Delimiter().setValue(QString::fromUtf8(d.value));
        item->Delimiter().setPosition(d.position);
        item->Delimiter().setLength(d.length);
        item->Properties().setPedalData(d.pedal);
    }
}

QStringList values(const TIOParameters &out)
{
    QStringList v;
    for (int i = 0; i < out.Count(); ++i)
        v << out.GetItem(i)->Value();
    return v;
}

} // namespace

TEST(OutputParsing, ByFieldsAndByPedalData)
{
    TIOParameters out;
    build(out, {{}, {}, {}});
    parseByFields(out, {"0", "5"});
    EXPECT_EQ(values(out), (QStringList{"0", "5", ""})) << "parameters beyond the fields stay empty";

    // Field 0 is shared between the first two items. The first item takes its first symbol and the
    // second takes the rest. The third item takes field 1. Extra fields are dropped and missing
    // ones leave empty values, so {"P12","7","9"} gives P, 12, 7.
    const struct {
        QStringList fields;
        QStringList expected;
    } pedal[] = {
        {{"F123", "5"}, {"F", "123", "5"}},
        {{"F"}, {"F", "", ""}},
        {{"P12", "7", "9"}, {"P", "12", "7"}},
        {{}, {"", "", ""}},
    };
    for (const auto &c : pedal) {
        TIOParameters p;
        // Designated initializers set only the pedal mode, so each item keeps the default
        // tab-after delimiter.
        build(p, {{.pedal = TPedalOutputCase::pedalDataAsFirstSymbol},
                  {.pedal = TPedalOutputCase::pedalDataAsRestData},
                  {}});
        // Expected true here because two of the three items carry a pedal mode.
        EXPECT_TRUE(anyPedalData(p));
        parseByPedalData(p, c.fields);
        EXPECT_EQ(values(p), c.expected) << c.fields.join(u'|').toStdString();
    }
}

TEST(OutputParsing, ByDelimiterAttributes)
{
    const Delim before{DT::Character, RP::BeforeParameter, "#"};
    const Delim after{DT::Character, RP::AfterParameter, ";"};
    // The delimiter length of 2 matches the two characters of "::".
    const Delim text2{DT::SomeText, RP::AfterParameter, "::", -1, 2};
    const Delim textBefore{DT::SomeText, RP::BeforeParameter, "::", -1, 2};
    // Position cases, traced. A Before item reads its length from its own position, which is
    // 1-based: position 4 with length 2 in ABCDEFGHIJ gives DE, and position 8 with length 10 is
    // cut to HIJ at the end. The first Before item takes only its length from the start, so 99 is
    // ignored and the result is ABC. After items take widths from the previous position: 3 gives
    // ABC and 4 gives DEFG.
    const struct {
        const char *what;
        std::initializer_list<Delim> params;
        const char *text;
        QStringList expected;
    } cases[] = {
        {"character after", {after, after, after}, "a;b;c", {"a", "b", "c"}},
        {"character after, delimiter missing", {after, after, after}, "a", {"a", "", ""}},
        {"character after, symbol name", {{.value = "TAB"}, {.value = "TAB"}}, "a\tb", {"a", "b"}},
        {"character before", {before, before, before}, "#12#34#5", {"12", "34", "5"}},
        {"character before, empty value in the middle", {before, before, before}, "#12##5", {"12", "", "5"}},
        {"character before, last takes the rest", {before, before}, "#1#2#3", {"1", "2#3"}},
        {"some text after", {text2, text2, text2}, "ab::cd::ef", {"ab", "cd", "ef"}},
        {"some text after, not found", {text2, text2}, "abc", {"abc", ""}},
        {"some text before, at the start: one value and the end", {textBefore, textBefore}, "::ab::cd", {"ab", ""}},
        {"some text before, not found: all and the end", {textBefore, text2}, "xyz", {"xyz", ""}},
        {"some text before, further in: as after", {textBefore, text2}, "ab::cd", {"ab", "cd"}},
        {"position before: length, then position and length",
         {{DT::Position, RP::BeforeParameter, "", 99, 3},
          {DT::Position, RP::BeforeParameter, "", 4, 2},
          {DT::Position, RP::BeforeParameter, "", 8, 10}},
         "ABCDEFGHIJ",
         {"ABC", "DE", "HIJ"}},
        {"position after: widths from the previous position",
         {{DT::Position, RP::AfterParameter, "", 3},
          {DT::Position, RP::AfterParameter, "", 4},
          {DT::Position, RP::AfterParameter, "", 1}},
         "ABCDEFGHIJ",
         {"ABC", "DEFG", "EFGHIJ"}},
        {"position past the end",
         {{DT::Position, RP::BeforeParameter, "", 1, 2}, {DT::Position, RP::BeforeParameter, "", 20, 2}},
         "AB",
         {"AB", ""}},
        {"one positioned parameter makes every parameter use its own delimiter",
         {after, {DT::Position, RP::BeforeParameter, "", 1, 2}},
         "x;yz",
         {"x", "yz"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TIOParameters out;
        build(out, c.params);
        // fields starts non-empty, so the isEmpty check proves the call clears it whenever items
        // are split by their own delimiters.
        QStringList fields{"stale"};
        parseByDelimiterAttributes(out, QString::fromUtf8(c.text), fields, true);
        EXPECT_EQ(values(out), c.expected);
        EXPECT_TRUE(fields.isEmpty());
    }
}

// With the last argument false, the position delimiter is not used: the whole text lands in the
// first value and is also the single entry of fields.
TEST(OutputParsing, DelimiterAttributesWithoutUtilityOrWithUnknownType)
{
    TIOParameters out;
    build(out, {{DT::Position, RP::BeforeParameter, "", 1, 2}, {}});
    QStringList fields;
    parseByDelimiterAttributes(out, QStringLiteral("ABCD"), fields, false);
    EXPECT_EQ(values(out), (QStringList{"ABCD", ""}));
    EXPECT_EQ(fields, QStringList{"ABCD"});

    TIOParameters odd;
    build(odd, {{DT(7)}, {}});
    // fields still holds {"ABCD"} from the first call, so {"A;B"} afterwards shows the list is
    // replaced, not appended to. An unknown delimiter type leaves every value empty.
    parseByDelimiterAttributes(odd, QStringLiteral("A;B"), fields, true);
    EXPECT_EQ(values(odd), (QStringList{"", ""}));
    EXPECT_EQ(fields, QStringList{"A;B"});
}

// parts is the number of comma-separated parts expected. A missing tail, as in "P" or "F,", is
// accepted. The last part keeps any further commas: "F,a,b,c" gives b,c. A wrong shape returns
// kAnswerNotByProtocol and keeps only the leading character, as "F1,2" and "F,1234" show.
TEST(OutputParsing, CommaStructuredAnswers)
{
    const struct {
        const char *text;
        int parts;
        int code;
        QStringList expected;
    } cases[] = {
        {"P,123", 2, 0, {"P", "123", ""}},
        {"P", 2, 0, {"P", "", ""}},
        {"P;123", 2, kAnswerNotByProtocol, {"P", "", ""}},
        {"", 2, 0, {"", "", ""}},
        {"F,", 2, 0, {"F", "", ""}},
        {"F,12,34", 3, 0, {"F", "12", "34"}},
        {"F,a,b,c", 3, 0, {"F", "a", "b,c"}},
        {"F,1234", 3, kAnswerNotByProtocol, {"F", "", ""}},
        {"F1,2", 3, kAnswerNotByProtocol, {"F", "", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " parts " + std::to_string(c.parts));
        TIOParameters out;
        build(out, {{}, {}, {}});
        EXPECT_EQ(parseCommaStructured(out, QString::fromLatin1(c.text), c.parts), c.code);
        EXPECT_EQ(values(out), c.expected);
    }
    TIOParameters one;
    build(one, {{}});
    // With fewer items than parts, the call still returns 0 and stores only what fits.
    EXPECT_EQ(parseCommaStructured(one, QStringLiteral("P,1,2"), 3), 0) << "missing parameters are skipped";
    EXPECT_EQ(values(one), QStringList{"P"});
}
