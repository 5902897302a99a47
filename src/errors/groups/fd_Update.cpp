// Update: codes -101500.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// The single English entry for this group; its code is both the first and last of the range.
constexpr TErrorEntry kEnglish[] = {
    {-101500, "Update error: No update. The device is up to date"},
};
} // namespace

// first equals last, so the range holds one code, and textCount 1 matches the single kEnglish
// entry. Adding a code means lowering last and raising textCount.
constinit const TErrorGroupDef g_fd_Update{.unit = "errors.fd.Update",
                                           .subject = "update",
                                           .first = -101500,
                                           .last = -101500,
                                           .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                        kLangPoland,
                                           .english = kEnglish,
                                           .textCount = 1};

} // namespace qn::errors
