// Checks of command parameters and answers, command lookup, CSV lines: codes -10500 to -10530.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for command checks, listed by decreasing code. -10501 has no entry, so -10500 is
// followed directly by -10502. The input checks -10502 to -10512 and the output checks -10513 to
// -10523 line up one to one with output code = input code - 11. For example, the input integer
// check -10510 pairs with the output integer check -10521. The two missing-parameter codes, -10500
// and -10524, do not follow this pairing.
constexpr TErrorEntry kEnglish[] = {
    {-10500, "Missing input parameter. [INPUT]"},
    {-10502, "Check for exceeding the upper limit of the parameter (length). [INPUT]"},
    {-10503, "Check for exceeding the lower limit of the parameter (length). [INPUT]"},
    {-10504, "Check for availability in the enumerated list of values. [INPUT]"},
    {-10505, "Check whether the parameter is real number. [INPUT]"},
    {-10506, "Check for exceeding the upper limit of the parameter (Currency value). [INPUT]"},
    {-10507, "Check for exceeding the lower limit of the parameter (Currency value). [INPUT]"},
    {-10508, "Check for exceeding the upper limit of the parameter (QTY value). [INPUT]"},
    {-10509, "Check for exceeding the lower limit of the parameter (QTY value). [INPUT]"},
    {-10510, "Check whether the parameter is an integer value. [INPUT]"},
    {-10511, "Check for exceeding the upper limit of the parameter (INT value). [INPUT]"},
    {-10512, "Check for exceeding the lower limit of the parameter (INT value). [INPUT]"},
    {-10513, "Check for exceeding the upper limit of the parameter (length). [OUTPUT]"},
    {-10514, "Check for exceeding the lower limit of the parameter (length). [OUTPUT]"},
    {-10515, "Check for availability in the enumerated list of values. [OUTPUT]"},
    {-10516, "Check whether the parameter is real number. [OUTPTUT]"},
    {-10517, "Check for exceeding the upper limit of the parameter (Currency value). [OUTPUT]"},
    {-10518, "Check for exceeding the lower limit of the parameter (Currency value). [OUTPUT]"},
    {-10519, "Check for exceeding the upper limit of the parameter (QTY value). [OUTPUT]"},
    {-10520, "Check for exceeding the lower limit of the parameter (QTY value). [OUTPUT]"},
    {-10521, "Check whether the parameter is an integer value. [OUTPUT]"},
    {-10522, "Check for exceeding the upper limit of the parameter (INT value). [OUTPUT]"},
    {-10523, "Check for exceeding the lower limit of the parameter (INT value). [OUTPUT]"},
    {-10524, "Missing output parameter. [OUTPUT]"},
    {-10525, "Timeout error."},
    {-10526, "Command not found.(By name)"},
    {-10527, "Command not found.(By values)"},
    {-10528, "Successfully canceled PinPad transaction (automatically  - from settings)"},
    {-10529, "The CSV file is not in format (\"\";\"\";\"\";)"},
    {-10530, "This is a header row."},
};
} // namespace

// textCount is 30, the kEnglish entry count, while the range from -10500 to -10530 spans 31 codes
// because of the gap at -10501. It must be adjusted by hand when entries change.
constinit const TErrorGroupDef g_sf_CommandChecks{
    .unit = "errors.sf.CommandChecks",
    .subject = "checks of command parameters and answers, command lookup, CSV lines",
    .first = -10500,
    .last = -10530,
    .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian | kLangPoland,
    .english = kEnglish,
    .textCount = 30};

} // namespace qn::errors
