// Syntax of command parameters: codes -112100 to -112199.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Parameter n maps to code -112100 - n, so parameter 5 gives -112105, and the texts stop at
// parameter 16 (-112116). -112100 and -112199 hold begin and end marker names, and -112117 to
// -112198 have no entry.
constexpr TErrorEntry kEnglish[] = {
    {-112100, "_ERR_FP_SYNTAX_PARAM_BEGIN"},      {-112101, "Invalid syntax of parameter 1."},
    {-112102, "Invalid syntax of parameter 2."},  {-112103, "Invalid syntax of parameter 3."},
    {-112104, "Invalid syntax of parameter 4."},  {-112105, "Invalid syntax of parameter 5."},
    {-112106, "Invalid syntax of parameter 6."},  {-112107, "Invalid syntax of parameter 7."},
    {-112108, "Invalid syntax of parameter 8."},  {-112109, "Invalid syntax of parameter 9."},
    {-112110, "Invalid syntax of parameter 10."}, {-112111, "Invalid syntax of parameter 11."},
    {-112112, "Invalid syntax of parameter 12."}, {-112113, "Invalid syntax of parameter 13."},
    {-112114, "Invalid syntax of parameter 14."}, {-112115, "Invalid syntax of parameter 15."},
    {-112116, "Invalid syntax of parameter 16."}, {-112199, "_ERR_FP_SYNTAX_PARAM_END"},
};
} // namespace

// textCount 18 counts the 16 parameter texts plus the two markers, not the 100 codes in the range,
// and no fillText is set. g_fd_FPrinter_Values repeats this layout 100 codes further down.
constinit const TErrorGroupDef g_fd_FPrinter_Syntax{.unit = "errors.fd.FPrinter.Syntax",
                                                    .subject = "syntax of command parameters",
                                                    .first = -112100,
                                                    .last = -112199,
                                                    .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                 kLangRomanian | kLangPoland,
                                                    .english = kEnglish,
                                                    .textCount = 18};

} // namespace qn::errors
