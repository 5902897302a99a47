// Modem: codes -110500 to -110511.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Twelve texts cover -110500 to -110511 without a gap, so the entry for code c is kEnglish[-110500
// - c]; for example, -110503 ("cannot register") is at index 3. Not every code is a failure:
// -110509 reports that the modem found a cell.
constexpr TErrorEntry kEnglish[] = {
    {-110500, "Modem error: error in communication between device and modem"},
    {-110501, "Modem error: No SIM card"},
    {-110502, "Modem error: Wrong PIN of SIM"},
    {-110503, "Modem error: Cannot register to mobile network"},
    {-110504, "Modem error: No PPP connection( cannot connect )"},
    {-110505, "Modem error: Wrong modem configuration( for example - no programmed apn )"},
    {-110506, "Modem error: Modem initializing"},
    {-110507, "Modem error: Modem is not ready"},
    {-110508, "Modem error: Remove SIM card"},
    {-110509, "Modem error: Modem found a cell"},
    {-110510, "Modem error: Modem does not find a cell"},
    {-110511, "Modem error: Failed lot days"},
};
} // namespace

// textCount 12 equals both the range size and the entries. g_fd_ModemAP follows in kGroups with
// its single code, -110601.
constinit const TErrorGroupDef g_fd_Modem{.unit = "errors.fd.Modem",
                                          .subject = "modem",
                                          .first = -110500,
                                          .last = -110511,
                                          .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                       kLangPoland,
                                          .english = kEnglish,
                                          .textCount = 12};

} // namespace qn::errors
