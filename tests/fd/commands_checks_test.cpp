// Value checks of command parameters: the strict number conversions, every
// input and output check with its code and the fixed order of the checks.
#include "fd/commands/ParamChecks.h"
#include "fd/commands/TIOParameters.h"
#include "misc/FormatSettings.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace fdcmd;
using O = TCheckParamOption;
using T = TParameterType;

namespace {

// One parameter description for a table row. The defaults (empty limits, lengths 1 to 255, no
// allowed values) let a row give only type, options and value. Aggregate fields fill left to
// right, so a row that needs a length or an allowed list must also write the limits as "".
struct ParamSpec {
    T type;
    TCheckOptions options;
    const char *value;
    // Limits stay text because the checks convert them themselves; a limit that does not convert
    // is itself a case in the tables ("ten", "1,00", "3000000000").
    const char *low = "";
    const char *upper = "";
    quint16 minLength = 1;
    quint16 maxLength = 255;
    QStringList allowed = {};
};

// Copies a spec into an item: the value, then every attribute. Allowed values are appended, not
// replaced, so each item is filled once; the tests always use a fresh item or a freshly added one.
void fill(TIOItem &item, const ParamSpec &s)
{
    item.setValue(QString::fromUtf8(s.value));
    TParamAttribute &a = item.Properties();
    a.setValueType(s.type);
    a.setCheckOptions(s.options);
    a.setLowLimitValue(QString::fromUtf8(s.low));
    a.setUpperLimitValue(QString::fromUtf8(s.upper));
    a.setMinLengthValue(s.minLength);
    a.setMaxLengthValue(s.maxLength);
    // Each allowed text becomes a new enumerated entry. An empty list leaves none, and the "no
    // allowed values" case expects the list check to fail with kNotInList.
    for (const QString &v : s.allowed)
        a.EnumeratedValues().Add()->setValue(v);
}

// A labelled table row: what is the trace text, code is the expected check result, and 0 means the
// value passes.
struct CheckCase {
    const char *what;
    ParamSpec param;
    int code;
};

} // namespace

// The whole text must be an optional sign and decimal digits. Spaces, hex, a decimal point, a lone
// sign and the empty text all fail. The bounds show the widths: "2147483648" fails the 32-bit
// conversion but passes the 64-bit one, and "9223372036854775808" fails both.
TEST(StrictNumbers, WholeTextMustBeTheNumber)
{
    const struct {
        const char *text;
        // The 32-bit expectation is held as qint64 so both columns share one type; the check below
        // widens the actual result to match.
        std::optional<qint64> int32; // as qint64 for the table
        std::optional<qint64> int64;
    } ints[] = {
        {"0", 0, 0},
        {"+7", 7, 7},
        {"-2147483648", -2147483648LL, -2147483648LL},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", std::nullopt, 2147483648LL},
        {"-9223372036854775808", std::nullopt, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"12a", std::nullopt, std::nullopt},
        {" 12", std::nullopt, std::nullopt},
        {"12 ", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto &c : ints) {
        SCOPED_TRACE(c.text);
        const auto i32 = strToInt32(QString::fromLatin1(c.text));
        // Widens a present 32-bit result to optional<qint64>, and keeps an absent one absent, so
        // it compares directly with the table.
        EXPECT_EQ(i32 ? std::optional<qint64>(*i32) : std::nullopt, c.int32);
        EXPECT_EQ(strToInt64(QString::fromLatin1(c.text)), c.int64);
    }

    // A real is an optional sign, digits and at most one separator, with digits on at least one
    // side of it ("." alone fails). An exponent, a second sign, a second separator, surrounding
    // spaces, a comma under the "." separator and non-ASCII digits all fail.
    const struct {
        const char *text;
        bool real;
    } reals[] = {{"12.50", true},  {"-0.5", true},   {".5", true},   {"5.", true},   {"+1", true},
                 {"12,50", false}, {"1.2.3", false}, {".", false},   {"1e3", false}, {" 1.0", false},
                 {"", false},      {"1.0 ", false},  {"--1", false}, {"١٢", false}};
    for (const auto &c : reals)
        EXPECT_EQ(strToReal(QString::fromUtf8(c.text)).has_value(), c.real) << c.text;

    // The separator is the process-wide one.
    TFormatSettingsGuard guard;
    // The separator is read when strToReal is called. With ',' set, "12,50" parses and "12.50" no
    // longer does.
    TFormatSettings::instance().setDecimalSeparator(u',');
    EXPECT_TRUE(strToReal(u"12,50").has_value());
    EXPECT_FALSE(strToReal(u"12.50").has_value());
}

// compare gives -1, 0 or 1, and is checked both ways round to confirm it is antisymmetric. Equal
// values written differently compare 0 ("0.10" vs ".1", "-0" vs "0", "007.50" vs "7.5"). The
// 20-digit pair that differs only in its third decimal is still ordered, which a double could not
// do.
TEST(StrictNumbers, DecimalsCompareExactly)
{
    const struct {
        const char *a;
        const char *b;
        int order;
    } cases[] = {
        {"10", "9.99", 1},   {"-1", "-0.5", -1},    {"0.10", ".1", 0},
        {"-0", "0", 0},      {"007.50", "7.5", 0},  {"99999999999999999999.01", "99999999999999999999.009", 1},
        {"-2.50", "-2", -1}, {"1.001", "1.01", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Every text in this table is a valid real, so dereferencing strToReal without a check is
        // fine here.
        EXPECT_EQ(compare(*strToReal(QString::fromLatin1(c.a)), *strToReal(QString::fromLatin1(c.b))), c.order);
        EXPECT_EQ(compare(*strToReal(QString::fromLatin1(c.b)), *strToReal(QString::fromLatin1(c.a))), -c.order);
    }
}

// The separator is the first '.' if there is one, else the first ','. Every character after it
// counts, and the count must match exactly. For example, "1.2,34" has "2,34" after the dot, so 4
// decimals; "1,2.345" uses the dot, so 3. "12" has no separator and fails even when 0 decimals are
// asked for, while "5." passes with 0.
TEST(StrictNumbers, DecimalCountLooksAtTheFirstDotElseTheFirstComma)
{
    const struct {
        const char *value;
        int count;
        bool ok;
    } cases[] = {{"12.50", 2, true},   {"12.5", 2, false},  {"12", 0, false}, {"12,50", 2, true},
                 {"1,2.345", 3, true}, {"1.2,34", 4, true}, {"5.", 0, true},  {"", 0, false}};
    for (const auto &c : cases)
        EXPECT_EQ(check_DecimalCount(QString::fromLatin1(c.value), c.count), c.ok) << c.value << " " << c.count;
}

// check_InputParam returns the code of the first failing check, else 0. The order is: Presence,
// then an empty value ends the checks with 0, then type, limits, list and lengths (maximum before
// minimum).
TEST(InputChecks, EveryCheckWithItsCode)
{
    // The cases show that limit checks do their own conversions. The upper check compares 64-bit
    // integers, but the lower check and the type check reject values beyond 32 bits. A limit that
    // does not convert counts as exceeded. Real limits also require the type's decimals (currency
    // 2, quantity 3). Exchange rates report the currency codes, and strings get kCheckGeneral for
    // any limit. Lengths count characters (the emoji counts as one) and apply only to strings.
    // Allowed values are case-sensitive.
    const CheckCase cases[] = {
        {"missing value", {T::ptString, {O::Presence}, ""}, kMissingInput},
        {"empty value skips the other checks",
         {T::ptInteger, {O::ParamType, O::UpperLimit, O::LowLimit, O::EnumeratedList}, "", "1", "2"},
         0},
        {"presence is checked first", {T::ptInteger, {O::Presence, O::ParamType}, ""}, kMissingInput},

        {"integer", {T::ptInteger, {O::ParamType}, "-2147483648"}, 0},
        {"integer with letters", {T::ptInteger, {O::ParamType}, "12a"}, kNotInteger},
        {"integer beyond 32 bits", {T::ptInteger, {O::ParamType}, "2147483648"}, kNotInteger},
        {"any text is a string", {T::ptString, {O::ParamType}, "12,5 x"}, 0},
        {"currency with two decimals", {T::ptRealForCurrency, {O::ParamType}, "12.50"}, 0},
        {"currency with one decimal", {T::ptRealForCurrency, {O::ParamType}, "12.5"}, kNotReal},
        {"currency without decimals", {T::ptRealForCurrency, {O::ParamType}, "12"}, kNotReal},
        {"currency with a comma", {T::ptRealForCurrency, {O::ParamType}, "12,50"}, kNotReal},
        {"quantity with any decimals", {T::ptRealForQuantity, {O::ParamType}, "1.5"}, 0},
        {"quantity not a number", {T::ptRealForQuantity, {O::ParamType}, "1.5kg"}, kNotReal},
        {"exchange with four decimals", {T::ptRealForExchange, {O::ParamType}, "1.2345"}, 0},
        {"exchange with two decimals", {T::ptRealForExchange, {O::ParamType}, "1.23"}, kNotReal},

        {"integer at its upper limit", {T::ptInteger, {O::UpperLimit}, "10", "", "10"}, 0},
        {"integer above its upper limit", {T::ptInteger, {O::UpperLimit}, "11", "", "10"}, kIntegerAbove},
        {"upper limit compares 64-bit values", {T::ptInteger, {O::UpperLimit}, "3000000000", "", "4000000000"}, 0},
        {"but the type check is 32-bit",
         {T::ptInteger, {O::ParamType, O::UpperLimit}, "3000000000", "", "4000000000"},
         kNotInteger},
        {"upper limit that does not convert", {T::ptInteger, {O::UpperLimit}, "1", "", "ten"}, kIntegerAbove},
        {"not an integer under the upper check", {T::ptInteger, {O::UpperLimit}, "x", "", "10"}, kNotInteger},
        {"integer at its lower limit", {T::ptInteger, {O::LowLimit}, "1", "1"}, 0},
        {"integer below its lower limit", {T::ptInteger, {O::LowLimit}, "0", "1"}, kIntegerBelow},
        {"lower limit check is 32-bit", {T::ptInteger, {O::LowLimit}, "3000000000", "0"}, kNotInteger},
        {"lower limit beyond 32 bits", {T::ptInteger, {O::LowLimit}, "5", "-3000000000"}, kIntegerBelow},

        {"currency above", {T::ptRealForCurrency, {O::UpperLimit}, "10.00", "", "9.99"}, kCurrencyAbove},
        {"currency at the limit", {T::ptRealForCurrency, {O::UpperLimit}, "9.99", "", "9.99"}, 0},
        {"currency limit needs the decimals", {T::ptRealForCurrency, {O::UpperLimit}, "9.9", "", "10"}, kNotReal},
        {"currency limit that does not convert",
         {T::ptRealForCurrency, {O::UpperLimit}, "1.00", "", "1,00"},
         kCurrencyAbove},
        {"currency below", {T::ptRealForCurrency, {O::LowLimit}, "-2.50", "-2"}, kCurrencyBelow},
        {"negative currency inside", {T::ptRealForCurrency, {O::LowLimit}, "-1.50", "-2"}, 0},
        {"quantity limits need three decimals", {T::ptRealForQuantity, {O::UpperLimit}, "1.5", "", "10"}, kNotReal},
        {"quantity lower needs three decimals", {T::ptRealForQuantity, {O::LowLimit}, "1.5", "0"}, kNotReal},
        {"quantity above", {T::ptRealForQuantity, {O::UpperLimit}, "10.001", "", "10"}, kQuantityAbove},
        {"quantity inside", {T::ptRealForQuantity, {O::UpperLimit, O::LowLimit}, "1.500", "1", "10"}, 0},
        {"quantity below", {T::ptRealForQuantity, {O::LowLimit}, "0.999", "1"}, kQuantityBelow},
        {"exchange above", {T::ptRealForExchange, {O::UpperLimit}, "2.0001", "", "2"}, kCurrencyAbove},
        {"exchange below", {T::ptRealForExchange, {O::LowLimit}, "0.5000", "1"}, kCurrencyBelow},
        {"a text has no upper limit", {T::ptString, {O::UpperLimit}, "b", "", "z"}, kCheckGeneral},
        {"a text has no lower limit", {T::ptString, {O::LowLimit}, "b", "a"}, kCheckGeneral},

        {"text too long", {T::ptString, {O::MaxLength}, "abcd", "", "", 1, 3}, kLengthAbove},
        {"text at its maximum", {T::ptString, {O::MaxLength}, "abc", "", "", 1, 3}, 0},
        {"length counts characters", {T::ptString, {O::MaxLength}, "čć😀", "", "", 1, 3}, 0},
        {"lengths apply to texts only", {T::ptInteger, {O::MaxLength, O::MinLength}, "12345", "", "", 9, 2}, 0},
        {"text too short", {T::ptString, {O::MinLength}, "ab", "", "", 3}, kLengthBelow},

        {"allowed value", {T::ptString, {O::EnumeratedList}, "B", "", "", 1, 255, {"A", "B"}}, 0},
        {"allowed values are case-sensitive",
         {T::ptString, {O::EnumeratedList}, "b", "", "", 1, 255, {"A", "B"}},
         kNotInList},
        {"no allowed values", {T::ptString, {O::EnumeratedList}, "A"}, kNotInList},
        {"type before limits before list",
         {T::ptInteger, {O::ParamType, O::UpperLimit, O::EnumeratedList}, "x", "", "1"},
         kNotInteger},
        {"limit before list",
         {T::ptInteger, {O::UpperLimit, O::EnumeratedList}, "5", "", "1", 1, 255, {"5"}},
         kIntegerAbove},
        {"maximum before minimum", {T::ptString, {O::MaxLength, O::MinLength}, "abcd", "", "", 9, 3}, kLengthAbove},
    };
    // Each case gets a fresh item, so enumerated values from one row never carry into the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TIOItem item;
        fill(item, c.param);
        EXPECT_EQ(check_InputParam(item), c.code);
    }
}

// check_InputParams accepts an empty list and otherwise stops at the first parameter whose check
// fails. Here parameter 1 ("x") fails the type check before parameter 2's presence is even looked
// at. Fixing each in turn moves the result to the next failure, then to 0.
TEST(InputChecks, FirstFailingParameterEndsTheRun)
{
    TIOParameters params;
    EXPECT_EQ(check_InputParams(params), 0) << "no input parameter passes";
    fill(*params.Add(), {T::ptInteger, {O::ParamType}, "1"});
    fill(*params.Add(), {T::ptInteger, {O::ParamType}, "x"});
    fill(*params.Add(), {T::ptString, {O::Presence}, ""});
    EXPECT_EQ(check_InputParams(params), kNotInteger);
    // GetItem is zero-based: index 1 is the second parameter added, the one holding "x".
    params.GetItem(1)->setValue(QStringLiteral("2"));
    EXPECT_EQ(check_InputParams(params), kMissingInput);
    params.GetItem(2)->setValue(QStringLiteral("x"));
    EXPECT_EQ(check_InputParams(params), 0);
}

// Output checks differ from input ones. Without ParamType nothing but Presence is checked, so "x"
// against an upper limit passes. The integer upper limit is converted as 32-bit, so "3000000000"
// as a limit counts as exceeded. Exchange rates report the quantity codes, and the list is
// compared as text, so "1.00" is not "1.0".
TEST(OutputChecks, EveryCheckWithItsCode)
{
    const CheckCase cases[] = {
        {"missing value", {T::ptString, {O::Presence}, ""}, kMissingOutput},
        {"empty value without presence", {T::ptInteger, {O::ParamType, O::LowLimit}, "", "1"}, 0},
        {"no type check: nothing else is checked", {T::ptInteger, {O::UpperLimit, O::EnumeratedList}, "x", "", "1"}, 0},
        {"integer", {T::ptInteger, {O::ParamType}, "-7"}, 0},
        {"not an integer", {T::ptInteger, {O::ParamType}, "7.0"}, kNotInteger},
        {"integer above", {T::ptInteger, {O::ParamType, O::UpperLimit}, "11", "", "10"}, kIntegerAbove},
        {"integer upper limit is 32-bit",
         {T::ptInteger, {O::ParamType, O::UpperLimit}, "1", "", "3000000000"},
         kIntegerAbove},
        {"integer below", {T::ptInteger, {O::ParamType, O::LowLimit}, "-1", "0"}, kIntegerBelow},
        {"integer not allowed",
         {T::ptInteger, {O::ParamType, O::EnumeratedList}, "3", "", "", 1, 255, {"1", "2"}},
         kNotInList},
        {"text too long", {T::ptString, {O::ParamType, O::MaxLength}, "abcd", "", "", 1, 3}, kLengthAbove},
        {"text too short", {T::ptString, {O::ParamType, O::MinLength}, "a", "", "", 2}, kLengthBelow},
        {"text not allowed", {T::ptString, {O::ParamType, O::EnumeratedList}, "F", "", "", 1, 255, {"P"}}, kNotInList},
        {"currency needs two decimals", {T::ptRealForCurrency, {O::ParamType}, "1.5"}, kNotReal},
        {"currency above", {T::ptRealForCurrency, {O::ParamType, O::UpperLimit}, "10.01", "", "10"}, kCurrencyAbove},
        {"currency below", {T::ptRealForCurrency, {O::ParamType, O::LowLimit}, "0.99", "1"}, kCurrencyBelow},
        {"quantity needs three decimals", {T::ptRealForQuantity, {O::ParamType}, "1.50"}, kNotReal},
        {"quantity above", {T::ptRealForQuantity, {O::ParamType, O::UpperLimit}, "2.001", "", "2"}, kQuantityAbove},
        {"quantity below", {T::ptRealForQuantity, {O::ParamType, O::LowLimit}, "0.999", "1"}, kQuantityBelow},
        {"exchange needs four decimals", {T::ptRealForExchange, {O::ParamType}, "1.500"}, kNotReal},
        {"exchange above uses the quantity code",
         {T::ptRealForExchange, {O::ParamType, O::UpperLimit}, "2.0001", "", "2"},
         kQuantityAbove},
        {"exchange below uses the quantity code",
         {T::ptRealForExchange, {O::ParamType, O::LowLimit}, "0.9999", "1"},
         kQuantityBelow},
        {"real not allowed",
         {T::ptRealForCurrency, {O::ParamType, O::EnumeratedList}, "1.00", "", "", 1, 255, {"1.0"}},
         kNotInList},
    };
    // Fresh item per row, as in the input table.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TIOItem item;
        fill(item, c.param);
        EXPECT_EQ(check_OutputParam(item), c.code);
    }
}

// Unlike input, an empty output list is an error. Otherwise the first failing parameter wins in
// list order: item 0 passes, item 1 is empty under Presence and gives kMissingOutput. Once item 1
// has a value, item 2's "x" gives kNotInteger, and once that is "3" everything passes.
TEST(OutputChecks, NoParameterIsAnErrorAndTheFirstFailureWins)
{
    TIOParameters params;
    EXPECT_EQ(check_OutputParams(params), kNoOutputParameters);
    fill(*params.Add(), {T::ptInteger, {O::Presence, O::ParamType}, "0"});
    fill(*params.Add(), {T::ptString, {O::Presence}, ""});
    fill(*params.Add(), {T::ptInteger, {O::ParamType}, "x"});
    EXPECT_EQ(check_OutputParams(params), kMissingOutput);
    params.GetItem(1)->setValue(QStringLiteral("v"));
    EXPECT_EQ(check_OutputParams(params), kNotInteger);
    params.GetItem(2)->setValue(QStringLiteral("3"));
    EXPECT_EQ(check_OutputParams(params), 0);
}
