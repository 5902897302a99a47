// Mifare card reader: codes -10000 to -10014.
// Only the known texts are written out; the other codes of the group get the
// generic group text when the catalogue is built.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
constexpr TErrorEntry kEnglish[] = {
    {-10000, "Mifare operation successful."},
    {-10001, "Mifare timeout error."},
    {-10014, "Mifare value error."},
};
} // namespace

constinit const TErrorGroupDef g_sf_Mifare{.unit = "errors.sf.Mifare",
                                           .subject = "Mifare card reader",
                                           .first = -10000,
                                           .last = -10014,
                                           .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                        kLangPoland,
                                           .english = kEnglish,
                                           .fillText = "Mifare card reader error.",
                                           .textCount = 15};

} // namespace qn::errors
