// General fiscal device errors: codes -100001 to -100008.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Eight texts cover -100001 to -100008 with no gap; the range starts at -100001, so code -100000
// lies outside it. -100007 lacks the "General error in fiscal device:" prefix the others carry.
constexpr TErrorEntry kEnglish[] = {
    {-100001, "General error in fiscal device: In - out error( cannot read or write )"},
    {-100002, "General error in fiscal device: Wrong checksum"},
    {-100003, "General error in fiscal device: No more data"},
    {-100004, "General error in fiscal device: The element is not found"},
    {-100005, "General error in fiscal device: There are no records found"},
    {-100006, "General error in fiscal device: The operation is aborted"},
    {-100007, "Wrong mode( standart, training...)  is selected."},
    {-100008, "General error in fiscal device: Device is not ready"},
};
} // namespace

// This is the first fd group in kGroups. textCount 8 matches both the entries and the range size,
// and fillText is omitted, so it keeps its default.
constinit const TErrorGroupDef g_fd_Generic{.unit = "errors.fd.Generic",
                                            .subject = "general fiscal device errors",
                                            .first = -100001,
                                            .last = -100008,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .textCount = 8};

} // namespace qn::errors
