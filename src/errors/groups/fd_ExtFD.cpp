// Device state: codes -110100 to -110112.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Thirteen texts cover -110100 to -110112 without a gap. Because the group starts at -110100,
// codes -110000 to -110099 lie outside it. Each text opens with "Device error:" and names a device
// state.
constexpr TErrorEntry kEnglish[] = {
    {-110100, "Device error: Communication error"},
    {-110101, "Device error: Wrong struct format"},
    {-110102, "Device error: ST flag is active"},
    {-110103, "Device error: Invalid data"},
    {-110104, "Device error: Device is not fiscalized"},
    {-110105, "Device error: Device is already fiscalized"},
    {-110106, "Device error: Device is in service mode"},
    {-110107, "Device error: Service date is passed"},
    {-110108, "Device error: Day( shift ) is open"},
    {-110109, "Device error: Day( shift ) is closed"},
    {-110110, "Device error: Z-report number and shift number are not equal"},
    {-110111, "Device error: Only admin has permition"},
    {-110112, "Device error: Fiscal memory is closed"},
};
} // namespace

// textCount 13 matches both the range size and the entries. In kGroups, this group sits between
// g_fd_SAMModule and g_fd_NREServer.
constinit const TErrorGroupDef g_fd_ExtFD{.unit = "errors.fd.ExtFD",
                                          .subject = "device state",
                                          .first = -110100,
                                          .last = -110112,
                                          .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                       kLangPoland,
                                          .english = kEnglish,
                                          .textCount = 13};

} // namespace qn::errors
