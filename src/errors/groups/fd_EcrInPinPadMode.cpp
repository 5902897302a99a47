// PIN pad connected to the register: codes -111500 to -111703.
// Only the known texts are written out; the other codes of the group get the
// generic group text when the catalogue is built.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
constexpr TErrorEntry kEnglish[] = {
    {-111500, "Pinpad error: No error from pinpad"},
    {-111509, "Pinpad error: Timeout occurs"},
    {-111555, "Pinpad error: No connection with pinpad"},
    {-111556, "Pinpad error: Success in pinpad, unsuccess in ECR"},
    {-111703, "Entered cashback is bigger than cashback limit."},
};
} // namespace

constinit const TErrorGroupDef g_fd_EcrInPinPadMode{.unit = "errors.fd.EcrInPinPadMode",
                                                    .subject = "PIN pad connected to the register",
                                                    .first = -111500,
                                                    .last = -111703,
                                                    .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                 kLangRomanian | kLangPoland,
                                                    .english = kEnglish,
                                                    .fillText = "Pinpad error.",
                                                    .textCount = 65};

} // namespace qn::errors
