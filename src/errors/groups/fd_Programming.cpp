// Programming: codes -120000 to -120003.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Four English texts for consecutive codes -120000 to -120003. Code c sits at index -120000 - c,
// so -120002 is index 2.
constexpr TErrorEntry kEnglish[] = {
    {-120000, "Programming: Name is not unique!"},
    {-120001, "Programming: Operator password is not unique!"},
    {-120002, "Programming: Date and time is under the range."},
    {-120003, "Programming: Date and time is under the range."},
};
} // namespace

// textCount 4 equals the kEnglish entries and the inclusive span from -120000 to -120003. last and
// textCount must be kept in step with the table.
constinit const TErrorGroupDef g_fd_Programming{.unit = "errors.fd.Programming",
                                                .subject = "programming",
                                                .first = -120000,
                                                .last = -120003,
                                                .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                             kLangRomanian | kLangPoland,
                                                .english = kEnglish,
                                                .textCount = 4};

} // namespace qn::errors
