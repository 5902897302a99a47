// Client database: codes -106000 to -106004.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Five texts cover -106000 to -106004 without a gap, and each carries the same "Client database
// error:" prefix, so the message names its own group.
constexpr TErrorEntry kEnglish[] = {
    {-106000, "Client database error: Firm does not exist"},
    {-106001, "Client database error: Firmcode already exists"},
    {-106002, "Client database error: EIK already exists"},
    {-106003, "Client database error: Firm database is full"},
    {-106004, "Client database error: Firm database is not found"},
};
} // namespace

// Range size, entry count and textCount are all 5. Designated initializers must follow member
// declaration order, so a fillText field goes between english and textCount, as in g_PinPadEngine.
constinit const TErrorGroupDef g_fd_ClientsDB{.unit = "errors.fd.ClientsDB",
                                              .subject = "client database",
                                              .first = -106000,
                                              .last = -106004,
                                              .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                           kLangRomanian | kLangPoland,
                                              .english = kEnglish,
                                              .textCount = 5};

} // namespace qn::errors
