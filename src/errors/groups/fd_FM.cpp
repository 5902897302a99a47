// Fiscal memory: codes -100100 to -100116.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Seventeen texts, one per code from -100100 to -100116, so the entry for code c is
// kEnglish[-100100 - c]; for example, -100114 ("full") is at index 14. The range starts 92 below
// g_fd_Generic's last code, -100008, and the codes between belong to neither group.
constexpr TErrorEntry kEnglish[] = {
    {-100100, "Fiscal memory error: Fiscal memory is busy"},
    {-100101, "Fiscal memory error: Fiscal memory failure. Could not read or write"},
    {-100102, "Fiscal memory error: Forbidden write in fiscal memory"},
    {-100103, "Fiscal memory error: Wrong address in fiscal memory"},
    {-100104, "Fiscal memory error: Wrong size in fiscal memory"},
    {-100105, "Fiscal memory error: Fiscal memory is not connected"},
    {-100106, "Fiscal memory error: Wrong checksum in fiscal memory( invalid data )"},
    {-100107, "Fiscal memory error: Empty block in fiscal memory"},
    {-100108, "Fiscal memory error: Maximum number of block  in fiscal memory"},
    {-100109, "Fiscal memory error: Wrong range in fiscal memory"},
    {-100110, "Fiscal memory error: Empty range in fiscal memory"},
    {-100111, "Fiscal memory error: New module in fiscal memory"},
    {-100112, "Fiscal memory error: Fiscal memory is not empty"},
    {-100113, "Fiscal memory error: Fiscal memory is not equal"},
    {-100114, "Fiscal memory error: Fiscal memory is full"},
    {-100115, "Fiscal memory error: Fiscal memory needs update"},
    {-100116, "Fiscal memory error: Fiscal memory is blocked"},
};
} // namespace

// textCount 17 equals both the entry count and the range size. Because no fillText is named, the
// default applies.
constinit const TErrorGroupDef g_fd_FM{.unit = "errors.fd.FM",
                                       .subject = "fiscal memory",
                                       .first = -100100,
                                       .last = -100116,
                                       .languages =
                                           kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian | kLangPoland,
                                       .english = kEnglish,
                                       .textCount = 17};

} // namespace qn::errors
