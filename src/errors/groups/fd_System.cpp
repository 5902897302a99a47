// System errors: codes -100500 to -100511.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for twelve consecutive codes, -100500 to -100511, in decreasing order. Code c sits
// at index -100500 - c; for example, the clock error -100508 is index 8.
constexpr TErrorEntry kEnglish[] = {
    {-100500, "System error: Memory structure error"},
    {-100501, "System error: Error in RAM"},
    {-100502, "System error: Flash memory error"},
    {-100503, "System error: SD card error"},
    {-100504, "System error: Invalid message file"},
    {-100505, "System error: Fiscal memory error( could not write or read )"},
    {-100506, "System error: No RAM battery"},
    {-100507, "System error: SAM module error"},
    {-100508, "System error: Real time clock error"},
    {-100509, "System error: Memory error"},
    {-100510, "System error: The size of SD card is wrong."},
    {-100511, "System error: TPM module error"},
};
} // namespace

// textCount 12 equals the kEnglish entries and the inclusive span from -100500 to -100511. last
// and textCount move together when the table grows.
constinit const TErrorGroupDef g_fd_System{.unit = "errors.fd.System",
                                           .subject = "system errors",
                                           .first = -100500,
                                           .last = -100511,
                                           .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                        kLangPoland,
                                           .english = kEnglish,
                                           .textCount = 12};

} // namespace qn::errors
