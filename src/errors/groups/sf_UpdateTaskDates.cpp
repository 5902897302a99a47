// Server-side update task dates: codes -35000 to -35006.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_UpdateTaskDates{.unit = "errors.sf.UpdateTaskDates",
                                                    .subject = "server-side update task dates",
                                                    .first = -35000,
                                                    .last = -35006,
                                                    .languages =
                                                        kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                                    .fillText = "Update task date error.",
                                                    .textCount = 7};

} // namespace qn::errors
