// Server-side file upload service: codes -29000 to -29014.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_FileUpload{.unit = "errors.sf.FileUpload",
                                               .subject = "server-side file upload service",
                                               .first = -29000,
                                               .last = -29014,
                                               .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                            kLangRomanian | kLangPoland,
                                               .fillText = "File upload service error.",
                                               .textCount = 14};

} // namespace qn::errors
