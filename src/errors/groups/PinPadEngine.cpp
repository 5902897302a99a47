// Results reported by a PIN pad (positive codes): codes 1 to 52.
// Only the known texts are written out; the other codes of the group get the
// generic group text when the catalogue is built.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
constexpr TErrorEntry kEnglish[] = {
    {9, "Timeout occurs"},
    {18, "The button \"CANCEL\" is pressed"},
    {41, "The button \"OK\" is pressed"},
    {48, "Printer is out of paper"},
    {52, "End the day first"},
};
} // namespace

constinit const TErrorGroupDef g_PinPadEngine{.unit = "errors.PinPadEngine",
                                              .subject = "results reported by a PIN pad (positive codes)",
                                              .first = 1,
                                              .last = 52,
                                              .languages = kLangBulgarian | kLangEnglish | kLangRussian,
                                              .english = kEnglish,
                                              .fillText = "PIN pad result.",
                                              .textCount = 52};

} // namespace qn::errors
