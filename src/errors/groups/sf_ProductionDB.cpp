// Device production database: codes -38000 to -38014.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_ProductionDB{.unit = "errors.sf.ProductionDB",
                                                 .subject = "device production database",
                                                 .first = -38000,
                                                 .last = -38014,
                                                 .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                              kLangRomanian | kLangPoland,
                                                 .fillText = "Device production database error.",
                                                 .textCount = 14};

} // namespace qn::errors
