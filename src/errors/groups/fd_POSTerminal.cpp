// POS terminal: codes -114000.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// The only English entry for this group; its code is both the first and last of the range.
constexpr TErrorEntry kEnglish[] = {
    {-114000, "POS- terminal error: Communication channel is closed"},
};
} // namespace

// first and last are equal, so the range holds exactly one code, and textCount 1 matches the
// single kEnglish entry. Any second code would have to lower last as well.
constinit const TErrorGroupDef g_fd_POSTerminal{.unit = "errors.fd.POSTerminal",
                                                .subject = "POS terminal",
                                                .first = -114000,
                                                .last = -114000,
                                                .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                             kLangRomanian | kLangPoland,
                                                .english = kEnglish,
                                                .textCount = 1};

} // namespace qn::errors
