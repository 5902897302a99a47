// Server-side database and production services: codes -43001 to -43149.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_DatabaseServices{.unit = "errors.sf.DatabaseServices",
                                                     .subject = "server-side database and production services",
                                                     .first = -43001,
                                                     .last = -43149,
                                                     .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                  kLangRomanian | kLangPoland,
                                                     .fillText = "Database or production service error.",
                                                     .textCount = 146,
                                                     .polishTextCount = 104};

} // namespace qn::errors
