// Server-side update service (device records): codes -26000 to -26017.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_UpdateDeviceRecords{.unit = "errors.sf.UpdateDeviceRecords",
                                                        .subject = "server-side update service (device records)",
                                                        .first = -26000,
                                                        .last = -26017,
                                                        .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                     kLangRomanian,
                                                        .fillText = "Update service error (device records).",
                                                        .textCount = 17};

} // namespace qn::errors
