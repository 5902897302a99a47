// Register server connection: codes -118000 to -118007.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for eight consecutive codes, -118000 to -118007. Each code c sits at index -118000
// - c; for example, the receive timeout -118004 is index 4.
constexpr TErrorEntry kEnglish[] = {
    {-118000, "ECR server error: The connection socket is not open"},
    {-118001, "ECR server error: The set for this command is not opened"},
    {-118002, "ECR server error: Wrong parameter"},
    {-118003, "ECR server error: Socket send error. Could not send data to server"},
    {-118004, "ECR server error: Receiving timeout. No data is receivec on time"},
    {-118005, "ECR server error: Socket is closed"},
    {-118006, "ECR server error: Unknown state"},
    {-118007, "ECR server error: Forbidden operation"},
};
} // namespace

// textCount 8 matches the kEnglish entries and the inclusive span from -118000 to -118007.
// Extending the table past -118007 means lowering last and raising textCount together.
constinit const TErrorGroupDef g_fd_Online{.unit = "errors.fd.Online",
                                           .subject = "register server connection",
                                           .first = -118000,
                                           .last = -118007,
                                           .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                        kLangPoland,
                                           .english = kEnglish,
                                           .textCount = 8};

} // namespace qn::errors
