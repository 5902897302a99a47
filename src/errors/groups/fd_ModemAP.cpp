// Modem access point: codes -110601.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// There is one text, and its "Modem error:" prefix matches g_fd_Modem even though the code lies
// outside that group's range.
constexpr TErrorEntry kEnglish[] = {
    {-110601, "Modem error: Device is not connected to AP( access point )"},
};
} // namespace

// first and last are both -110601, a one-code range, so textCount is 1. Code -110600 lies in
// neither this group nor g_fd_Modem.
constinit const TErrorGroupDef g_fd_ModemAP{.unit = "errors.fd.ModemAP",
                                            .subject = "modem access point",
                                            .first = -110601,
                                            .last = -110601,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .textCount = 1};

} // namespace qn::errors
