// Values of command parameters: codes -112200 to -112299.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// A bad value in parameter n maps to code -112200 - n, so parameter 12 gives -112212. The layout
// matches the syntax group shifted by -100, so the same parameter's syntax code is -112112.
constexpr TErrorEntry kEnglish[] = {
    {-112200, "_ERR_FP_BAD_PARAM_BEGIN"},    {-112201, "Bad value of parameter 1."},
    {-112202, "Bad value of parameter 2."},  {-112203, "Bad value of parameter 3."},
    {-112204, "Bad value of parameter 4."},  {-112205, "Bad value of parameter 5."},
    {-112206, "Bad value of parameter 6."},  {-112207, "Bad value of parameter 7."},
    {-112208, "Bad value of parameter 8."},  {-112209, "Bad value of parameter 9."},
    {-112210, "Bad value of parameter 10."}, {-112211, "Bad value of parameter 11."},
    {-112212, "Bad value of parameter 12."}, {-112213, "Bad value of parameter 13."},
    {-112214, "Bad value of parameter 14."}, {-112215, "Bad value of parameter 15."},
    {-112216, "Bad value of parameter 16."}, {-112299, "_ERR_FP_BAD_PARAM_END"},
};
} // namespace

// textCount 18 is the 16 parameter texts plus the begin and end markers at -112200 and -112299.
// Codes -112217 to -112298 have no entry, and no fillText is given.
constinit const TErrorGroupDef g_fd_FPrinter_Values{.unit = "errors.fd.FPrinter.Values",
                                                    .subject = "values of command parameters",
                                                    .first = -112200,
                                                    .last = -112299,
                                                    .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                 kLangRomanian | kLangPoland,
                                                    .english = kEnglish,
                                                    .textCount = 18};

} // namespace qn::errors
