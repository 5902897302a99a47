/*
 * Converts parameter texts to integers and exact decimals and checks input and output values
 * against the check options of their attributes. Reals never become floating point: strToReal
 * keeps a sign plus normalized digit strings, and compare orders two of them digit by digit.
 * check_InputParam and check_OutputParam run their checks in a fixed order and return the first
 * error code, or 0 when all pass; the list versions stop at the first parameter that fails.
 * strToReal takes its decimal separator from the shared format settings, while the decimal count
 * accepts either a dot or a comma.
 */
#include "fd/commands/ParamChecks.h"

#include "fd/commands/TIOParameters.h"
#include "misc/FormatSettings.h"

#include <limits>

namespace fdcmd {

namespace {

bool isDigit(QChar c)
{
    // Only ASCII digits count, so other Unicode digits fail conversion.
    return c >= u'0' && c <= u'9';
}

std::optional<qint64> strToInt(QStringView text, qint64 low, qint64 high)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        ++i;
    }
    // An empty text or a lone sign is not a number; a space anywhere fails as well, since only
    // digits may follow the sign.
    if (i >= text.size())
        return std::nullopt;
    // Accumulate towards the sign so that the lowest value of the range fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!isDigit(c))
            return std::nullopt;
        const int d = c.unicode() - u'0';
        if (negative) {
            // The check comes before the multiplication. With d = 8, value may reach
            // -922337203685477580, so "-9223372036854775808" converts while any further digit
            // fails.
            if (value < (std::numeric_limits<qint64>::min() + d) / 10)
                return std::nullopt;
            value = value * 10 - d;
        } else {
            // The same guard works upward: value * 10 + d must not pass the maximum.
            if (value > (std::numeric_limits<qint64>::max() - d) / 10)
                return std::nullopt;
            value = value * 10 + d;
        }
    }
    // The range is applied after conversion, so strToInt32 rejects "2147483648" here rather than
    // in the loop.
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

int compareDigits(const QString &a, const QString &b, bool integerPart)
{
    // Integer parts carry no leading zeros, so more digits means larger. Fraction parts carry no
    // trailing zeros and compare place by place, so "5" (0.5) is above "45" (0.45).
    if (integerPart && a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    const int c = a.compare(b); // digits only: plain code order is numeric order
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A real value with exactly the required decimals, or nullopt.
std::optional<TDecimal> realWithDecimals(QStringView value, int decimals)
{
    auto number = strToReal(value);
    // Both the number and the place of its separator must be right: "10.5" fails for two decimals,
    // and "10" always fails because it has no separator.
    if (!number || !check_DecimalCount(value, decimals))
        return std::nullopt;
    return number;
}

bool isReal(TParameterType t)
{
    return t == TParameterType::ptRealForCurrency || t == TParameterType::ptRealForQuantity ||
           t == TParameterType::ptRealForExchange;
}

qsizetype characterCount(const QString &s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i, ++n)
        if (s.at(i).isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
            ++i;
    return n;
}

// The limit check of a real value: the value must have the type's decimals
// (kNotReal); a limit text that does not convert fails with failCode too.
int checkRealLimit(const QString &value, const QString &limitText, int decimals, bool upper, int failCode)
{
    const auto number = realWithDecimals(value, decimals);
    if (!number)
        return kNotReal;
    const auto limit = strToReal(limitText);
    if (!limit)
        return failCode;
    const int c = compare(*number, *limit);
    // For example, currency "10.50" against upper limit "10.00" has equal integer digits "10", and
    // the fractions "5" and "" give 1, so the result is kCurrencyAbove. A value equal to a limit
    // passes.
    return (upper ? c > 0 : c < 0) ? failCode : 0;
}

} // namespace

std::optional<qint32> strToInt32(QStringView text)
{
    const auto v = strToInt(text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    // strToInt has already kept the value within the 32-bit range, so the narrowing keeps it.
    return v ? std::optional<qint32>(qint32(*v)) : std::nullopt;
}

std::optional<qint64> strToInt64(QStringView text)
{
    return strToInt(text, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

std::optional<TDecimal> strToReal(QStringView text)
{
    // The separator comes from the shared format settings; the second overload takes it as an
    // argument.
    return strToReal(text, TFormatSettings::instance().DecimalSeparator());
}

std::optional<TDecimal> strToReal(QStringView text, QChar separator)
{
    TDecimal d;
    qsizetype i = 0;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        d.negative = text.front() == u'-';
        ++i;
    }
    bool anyDigit = false;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            anyDigit = true;
            (inFraction ? d.fractionDigits : d.integerDigits) += c;
        } else if (c == separator && !inFraction) {
            inFraction = true;
        } else {
            return std::nullopt;
        }
    }
    // "." or "+" with no digits is rejected, while "5." and ".5" are accepted.
    if (!anyDigit)
        return std::nullopt;
    // Normalizing turns "007.500" into integer "7" and fraction "5", so equal values have equal
    // digits and compare needs no padding.
    qsizetype lead = 0;
    while (lead < d.integerDigits.size() && d.integerDigits.at(lead) == u'0')
        ++lead;
    d.integerDigits.remove(0, lead);
    while (!d.fractionDigits.isEmpty() && d.fractionDigits.back() == u'0')
        d.fractionDigits.chop(1);
    if (d.integerDigits.isEmpty() && d.fractionDigits.isEmpty())
        d.negative = false; // -0 is 0
    return d;
}

int compare(const TDecimal &a, const TDecimal &b)
{
    // Signs can differ only for nonzero values, because strToReal clears the sign of zero.
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    int c = compareDigits(a.integerDigits, b.integerDigits, true);
    if (c == 0)
        c = compareDigits(a.fractionDigits, b.fractionDigits, false);
    // Between two negatives, the larger magnitude is the smaller number.
    return a.negative ? -c : c;
}

bool check_DecimalCount(QStringView value, int count)
{
    // The dot is searched for first, then the comma. Every character after it counts, so "1.234"
    // has 3.
    qsizetype at = value.indexOf(u'.');
    if (at < 0)
        at = value.indexOf(u',');
    if (at < 0)
        return false;
    return value.size() - at - 1 == count;
}

int requiredDecimals(TParameterType type)
{
    // Only real types need decimals; integers and strings get 0.
    switch (type) {
    case TParameterType::ptRealForCurrency:
        return 2;
    case TParameterType::ptRealForQuantity:
        return 3;
    case TParameterType::ptRealForExchange:
        return 4;
    default:
        return 0;
    }
}

int check_InputParam(const TIOItem &item)
{
    const TParamAttribute &a = item.Properties();
    const TCheckOptions o = a.CheckOptions();
    const TParameterType type = a.ValueType();
    const QString v = item.Value();

    // Presence is the only check an empty value can fail; an empty value passes every other check.
    if (o.has(TCheckParamOption::Presence) && v.isEmpty())
        return kMissingInput;
    if (v.isEmpty())
        return 0;

    // The type is checked first: an integer must fit in 32 bits, and currency and exchange values
    // need exactly 2 and 4 decimals.
    if (o.has(TCheckParamOption::ParamType)) {
        switch (type) {
        case TParameterType::ptInteger:
            if (!strToInt32(v))
                return kNotInteger;
            break;
        case TParameterType::ptString:
            break;
        case TParameterType::ptRealForQuantity:
            // Any real number; the limit checks demand the three decimals.
            if (!strToReal(v))
                return kNotReal;
            break;
        default:
            if (!realWithDecimals(v, requiredDecimals(type)))
                return kNotReal;
            break;
        }
    }
    if (o.has(TCheckParamOption::UpperLimit)) {
        if (type == TParameterType::ptInteger) {
            // The upper limit of an integer is compared in 64 bits, the lower one in 32. A limit
            // text that does not convert fails as out of range.
            const auto value = strToInt64(v);
            if (!value)
                return kNotInteger;
            const auto limit = strToInt64(a.UpperLimitValue());
            if (!limit || *value > *limit)
                return kIntegerAbove;
        } else if (isReal(type)) {
            // A quantity reports the quantity code; currency and exchange values report the
            // currency code.
            const int fail = type == TParameterType::ptRealForQuantity ? kQuantityAbove : kCurrencyAbove;
            if (const int c = checkRealLimit(v, a.UpperLimitValue(), requiredDecimals(type), true, fail))
                return c;
        } else {
            return kCheckGeneral; // a text has no upper limit
        }
    }
    if (o.has(TCheckParamOption::LowLimit)) {
        if (type == TParameterType::ptInteger) {
            const auto value = strToInt32(v);
            if (!value)
                return kNotInteger;
            const auto limit = strToInt32(a.LowLimitValue());
            if (!limit || *value < *limit)
                return kIntegerBelow;
        } else if (isReal(type)) {
            const int fail = type == TParameterType::ptRealForQuantity ? kQuantityBelow : kCurrencyBelow;
            if (const int c = checkRealLimit(v, a.LowLimitValue(), requiredDecimals(type), false, fail))
                return c;
        } else {
            return kCheckGeneral; // a text has no lower limit
        }
    }
    // Length limits apply only to strings and count code points.
    if (o.has(TCheckParamOption::MaxLength) && type == TParameterType::ptString &&
        characterCount(v) > a.MaxLengthValue())
        return kLengthAbove;
    if (o.has(TCheckParamOption::MinLength) && type == TParameterType::ptString &&
        characterCount(v) < a.MinLengthValue())
        return kLengthBelow;
    // The list is matched on the exact text for every type, so "1.50" and "1.5" are different
    // entries.
    if (o.has(TCheckParamOption::EnumeratedList) && !a.EnumeratedValues().contains(v))
        return kNotInList;
    return 0;
}

int check_OutputParam(const TIOItem &item)
{
    const TParamAttribute &a = item.Properties();
    const TCheckOptions o = a.CheckOptions();
    const TParameterType type = a.ValueType();
    const QString v = item.Value();

    // An empty output value skips every check except Presence.
    if (v.isEmpty())
        return o.has(TCheckParamOption::Presence) ? kMissingOutput : 0;
    // Without ParamType nothing else is checked, not even the enumerated list.
    if (!o.has(TCheckParamOption::ParamType))
        return 0;
    const bool enumerated = o.has(TCheckParamOption::EnumeratedList);

    switch (type) {
    case TParameterType::ptInteger: {
        // Both integer limits are compared as 32-bit values here.
        const auto value = strToInt32(v);
        if (!value)
            return kNotInteger;
        if (o.has(TCheckParamOption::UpperLimit)) {
            const auto limit = strToInt32(a.UpperLimitValue());
            if (!limit || *value > *limit)
                return kIntegerAbove;
        }
        if (o.has(TCheckParamOption::LowLimit)) {
            const auto limit = strToInt32(a.LowLimitValue());
            if (!limit || *value < *limit)
                return kIntegerBelow;
        }
        break;
    }
    case TParameterType::ptString:
        if (o.has(TCheckParamOption::MaxLength) && characterCount(v) > a.MaxLengthValue())
            return kLengthAbove;
        if (o.has(TCheckParamOption::MinLength) && characterCount(v) < a.MinLengthValue())
            return kLengthBelow;
        break;
    default: {
        const int decimals = requiredDecimals(type);
        // Every real type has its decimals checked before the limits, so the kNotReal path of
        // checkRealLimit cannot be reached here.
        if (!realWithDecimals(v, decimals))
            return kNotReal;
        // Currency reports the currency codes, while quantity and exchange values report the
        // quantity codes.
        const bool currency = type == TParameterType::ptRealForCurrency;
        if (o.has(TCheckParamOption::UpperLimit)) {
            if (const int c =
                    checkRealLimit(v, a.UpperLimitValue(), decimals, true, currency ? kCurrencyAbove : kQuantityAbove))
                return c;
        }
        if (o.has(TCheckParamOption::LowLimit)) {
            if (const int c =
                    checkRealLimit(v, a.LowLimitValue(), decimals, false, currency ? kCurrencyBelow : kQuantityBelow))
                return c;
        }
        break;
    }
    }
    // The list check is reached only after the type and limit checks have passed.
    if (enumerated && !a.EnumeratedValues().contains(v))
        return kNotInList;
    return 0;
}

int check_InputParams(const TIOParameters &params)
{
    // Checking stops at the first failing parameter; later ones are not checked.
    for (int i = 0; i < params.Count(); ++i)
        if (const int c = check_InputParam(*params.GetItem(i)))
            return c;
    return 0;
}

int check_OutputParams(const TIOParameters &params)
{
    // An output list without parameters is an error, while an empty input list passes.
    if (params.Count() == 0)
        return kNoOutputParameters;
    for (int i = 0; i < params.Count(); ++i)
        if (const int c = check_OutputParam(*params.GetItem(i)))
            return c;
    return 0;
}

} // namespace fdcmd
