// PIN pad communication engine: codes -16500 to -16521.
// Only the known texts are written out; the other codes of the group get the
// generic group text when the catalogue is built.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
constexpr TErrorEntry kEnglish[] = {
    {-16500, "The communication thread is not started yet."},
    {-16501, "The communication thread is busy - execution of the command."},
    {-16521, "The checksum in the answer is different than calculated checksum."},
};
} // namespace

constinit const TErrorGroupDef g_sf_PinPadCommunication{.unit = "errors.sf.PinPadCommunication",
                                                        .subject = "PIN pad communication engine",
                                                        .first = -16500,
                                                        .last = -16521,
                                                        .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                     kLangRomanian | kLangPoland,
                                                        .english = kEnglish,
                                                        .fillText = "PIN pad communication engine error.",
                                                        .textCount = 22};

} // namespace qn::errors
