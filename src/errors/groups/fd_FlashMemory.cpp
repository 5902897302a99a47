// Flash memory: codes -113000 to -113001.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Two texts, for -113000 and -113001, cover the whole range with no gap.
constexpr TErrorEntry kEnglish[] = {
    {-113000, "Flash memory error: Reading ID error"},
    {-113001, "Flash memory error: Sector size error"},
};
} // namespace

// first and last differ by one, so range size, entries and textCount are all 2. The five language
// flags match those of the other fd groups here except g_fd_FNakopitel.
constinit const TErrorGroupDef g_fd_FlashMemory{.unit = "errors.fd.FlashMemory",
                                                .subject = "flash memory",
                                                .first = -113000,
                                                .last = -113001,
                                                .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                             kLangRomanian | kLangPoland,
                                                .english = kEnglish,
                                                .textCount = 2};

} // namespace qn::errors
