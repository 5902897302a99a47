// Server-side update service (device lists): codes -27000 to -27015.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_UpdateDeviceLists{.unit = "errors.sf.UpdateDeviceLists",
                                                      .subject = "server-side update service (device lists)",
                                                      .first = -27000,
                                                      .last = -27015,
                                                      .languages =
                                                          kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                                      .fillText = "Update service error (device lists).",
                                                      .textCount = 15};

} // namespace qn::errors
