// Firmware file header checks: codes -28000 to -28025.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_FirmwareHeader{.unit = "errors.sf.FirmwareHeader",
                                                   .subject = "firmware file header checks",
                                                   .first = -28000,
                                                   .last = -28025,
                                                   .languages =
                                                       kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                                   .fillText = "Firmware file header error.",
                                                   .textCount = 25};

} // namespace qn::errors
