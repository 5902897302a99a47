// USB storage: codes -170000 to -170005.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Six English texts, two per source line, for consecutive codes -170000 to -170005. Code c sits at
// index -170000 - c; for example, the copy error -170004 is index 4.
constexpr TErrorEntry kEnglish[] = {
    {-170000, "USB error: Host init error"}, {-170001, "USB error: No device"},
    {-170002, "USB error: No filesystem"},   {-170003, "USB error: File open error"},
    {-170004, "USB error: File copy error"}, {-170005, "USB error: File unpack error"},
};
} // namespace

// textCount 6 matches the kEnglish entries and the inclusive span from -170000 to -170005. last
// and textCount move together when a code is appended.
constinit const TErrorGroupDef g_fd_PenDrive{.unit = "errors.fd.PenDrive",
                                             .subject = "USB storage",
                                             .first = -170000,
                                             .last = -170005,
                                             .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                          kLangPoland,
                                             .english = kEnglish,
                                             .textCount = 6};

} // namespace qn::errors
