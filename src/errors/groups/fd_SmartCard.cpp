// Smart card: codes -109981 to -109986.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for six consecutive codes, -109981 to -109986, in decreasing order. Code c sits at
// index -109981 - c; for example, the voltage entry -109984 is index 3. This group starts at
// -109981 rather than a round code.
constexpr TErrorEntry kEnglish[] = {
    {-109981, "Smartcard error: No card in the holder."},
    {-109982, "Smartcard error: Configuration failed"},
    {-109983, "Smartcard error: SmartCard communication error."},
    {-109984, "Smartcard error: Supply voltage drop, a VCC over-current detection or overheating."},
    {-109985, "Smartcard error: Unexpected response from the applet."},
    {-109986, "The ID of the smart card does not match the ID stored in the fiscal memory."},
};
} // namespace

// first is -109981 and last -109986, so the range holds six codes, matching textCount 6 and the
// kEnglish entries. All three must change together.
constinit const TErrorGroupDef g_fd_SmartCard{.unit = "errors.fd.SmartCard",
                                              .subject = "smart card",
                                              .first = -109981,
                                              .last = -109986,
                                              .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                           kLangRomanian | kLangPoland,
                                              .english = kEnglish,
                                              .textCount = 6};

} // namespace qn::errors
