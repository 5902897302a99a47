// Crypto module: codes -114998 to -117999.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Only seven texts cover a range of 3002 codes. -114998 to -115002 are consecutive; then -116000
// and -117999 carry begin and end marker texts, and each code between them has no entry.
constexpr TErrorEntry kEnglish[] = {
    {-114998, "Crypto module error: Wrong ID numbers"},
    {-114999, "Crypto module еррор: Unexpected response"},
    {-115000, "Crypto module еррор: CM is disconnected"},
    {-115001, "Crypto module еррор: Communication error"},
    {-115002, "Crypto module еррор: Timeout"},
    {-116000, "Crypto module еррор: Crypto module errors range begin."},
    {-117999, "Crypto module еррор: Crypto module errors range end."},
};
} // namespace

// first is -114998 and last -117999 is the end-marker entry. textCount 7 counts entries rather
// than codes, and no fillText is set for the gaps.
constinit const TErrorGroupDef g_fd_CryptoModule{.unit = "errors.fd.CryptoModule",
                                                 .subject = "crypto module",
                                                 .first = -114998,
                                                 .last = -117999,
                                                 .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                              kLangRomanian | kLangPoland,
                                                 .english = kEnglish,
                                                 .textCount = 7};

} // namespace qn::errors
