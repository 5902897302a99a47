// Line thermal printer mechanism: codes -100400 to -100414.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for fifteen consecutive codes, -100400 to -100414, in decreasing order. Code c
// sits at index -100400 - c; for example, the cutter error -100407 is index 7. Codes -100408 to
// -100413 keep their own entries, so later codes do not shift position.
constexpr TErrorEntry kEnglish[] = {
    {-100400, "Line thermal printer mechanism error: Power supply error ( 3,3 V )"},
    {-100401, "Line thermal printer mechanism error: Power supply error ( 24V or 8V )"},
    {-100402, "Line thermal printer mechanism error: Head overheating"},
    {-100403, "Line thermal printer mechanism error: Paper end"},
    {-100404, "Line thermal printer mechanism error: Cover is open"},
    {-100405, "Line thermal printer mechanism error: Near paper end"},
    {-100406, "Line thermal printer mechanism error: Mark sensor - not used"},
    {-100407, "Line thermal printer mechanism error: Cutter error"},
    {-100408, "Line thermal printer mechanism error: Not used"},
    {-100409, "Line thermal printer mechanism error: Not used"},
    {-100410, "Line thermal printer mechanism error: Not used"},
    {-100411, "Line thermal printer mechanism error: Not used"},
    {-100412, "Line thermal printer mechanism error: Not used"},
    {-100413, "Line thermal printer mechanism error: Not used"},
    {-100414, "Printer on time is overrun."},
};
} // namespace

// textCount 15 equals the kEnglish entries and the inclusive span from -100400 to -100414. Because
// the table has no gaps, an extra code needs last moved to it and textCount raised by one.
constinit const TErrorGroupDef g_fd_PrinterDrivers{.unit = "errors.fd.PrinterDrivers",
                                                   .subject = "line thermal printer mechanism",
                                                   .first = -100400,
                                                   .last = -100414,
                                                   .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                kLangRomanian | kLangPoland,
                                                   .english = kEnglish,
                                                   .textCount = 15};

} // namespace qn::errors
