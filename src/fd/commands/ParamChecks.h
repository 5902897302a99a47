// Strict number conversions and the value checks of command parameters.
// The check functions return the failing check's error code, 0 when all pass;
// they do not touch the error container (the command description sets it).
#pragma once

#include "fd/commands/CommandTypes.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>

class TIOItem;
class TIOParameters;

namespace fdcmd {

// Error codes of the checks.
enum CheckCode : int {
    kCheckGeneral = -1,
    kMissingInput = -10500,
    kLengthAbove = -10502,
    kLengthBelow = -10503,
    kNotInList = -10504,
    kNotReal = -10505,
    kCurrencyAbove = -10506,
    kCurrencyBelow = -10507,
    kQuantityAbove = -10508,
    kQuantityBelow = -10509,
    kNotInteger = -10510,
    kIntegerAbove = -10511,
    kIntegerBelow = -10512,
    kMissingOutput = -10524,
    kNoOutputParameters = -33015,
    kAnswerNotByProtocol = -33028,
};

// The whole text must be the number: an optional "+" or "-" and decimal digits,
// nothing else (no blanks, no hexadecimal forms); nullopt outside the type's range.
std::optional<qint32> strToInt32(QStringView text);
std::optional<qint64> strToInt64(QStringView text);

// An exact decimal number (no binary floating point), for comparing limits.
struct TDecimal {
    bool negative = false;
    QString integerDigits;  // without leading zeros
    QString fractionDigits; // without trailing zeros
};
// -1, 0 or 1.
int compare(const TDecimal &a, const TDecimal &b);

// An optional sign, digits, and an optional decimal separator followed by
// digits ("5." and ".5" are numbers); at least one digit; nothing else. The
// separator is the process-wide decimal separator unless one is given.
std::optional<TDecimal> strToReal(QStringView text);
std::optional<TDecimal> strToReal(QStringView text, QChar separator);

// The characters after the first "." (or, when there is none, after the first
// ",") must be exactly `count`; a value without either fails.
bool check_DecimalCount(QStringView value, int count);

// The decimals a real type requires (2 currency, 3 quantity, 4 exchange); 0 for the others.
int requiredDecimals(TParameterType type);

// Checks of one parameter, in their fixed order; 0 or the first failing check's code.
int check_InputParam(const TIOItem &item);
int check_OutputParam(const TIOItem &item);

// All parameters in list order; the first failure ends the run with its code.
// No input parameter: 0. No output parameter: kNoOutputParameters.
int check_InputParams(const TIOParameters &params);
int check_OutputParams(const TIOParameters &params);

} // namespace fdcmd
