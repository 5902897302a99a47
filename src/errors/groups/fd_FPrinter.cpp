// Fiscal printer: codes -112000 to -112008.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Nine texts cover -112000 to -112008 with no gap. -112001 is the general syntax error, while
// g_fd_FPrinter_Syntax names the failing parameter from -112101 onward.
constexpr TErrorEntry kEnglish[] = {
    {-112000, "Fiscal printer error: Fiscal printer invalid command"},
    {-112001, "Fiscal printer error: Fiscal printer command invalid syntax"},
    {-112002, "Fiscal printer error: Command is not permitted"},
    {-112003, "Fiscal printer error: Register overflow"},
    {-112004, "Fiscal printer error: Wrong date/time"},
    {-112005, "Fiscal printer error: PC mode is needed"},
    {-112006, "Fiscal printer error: No paper"},
    {-112007, "Fiscal printer error: Cover is open"},
    {-112008, "Fiscal printer error: Printing mechanism error"},
};
} // namespace

// textCount 9 equals the range size. The next two groups in kGroups begin at -112100 and -112200,
// so codes -112009 to -112099 belong to none of these three.
constinit const TErrorGroupDef g_fd_FPrinter{.unit = "errors.fd.FPrinter",
                                             .subject = "fiscal printer",
                                             .first = -112000,
                                             .last = -112008,
                                             .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                          kLangPoland,
                                             .english = kEnglish,
                                             .textCount = 9};

} // namespace qn::errors
