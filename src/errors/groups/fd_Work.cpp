// Working errors: codes -110300 to -110301.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Two English texts for consecutive codes -110300 and -110301, in decreasing order.
constexpr TErrorEntry kEnglish[] = {
    {-110300, "Working error: Invalid file"},
    {-110301, "Working error: Invalid parameters"},
};
} // namespace

// textCount 2 equals the kEnglish entries and the inclusive span from -110300 to -110301. last and
// textCount move together when an entry is appended.
constinit const TErrorGroupDef g_fd_Work{.unit = "errors.fd.Work",
                                         .subject = "working errors",
                                         .first = -110300,
                                         .last = -110301,
                                         .languages =
                                             kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian | kLangPoland,
                                         .english = kEnglish,
                                         .textCount = 2};

} // namespace qn::errors
