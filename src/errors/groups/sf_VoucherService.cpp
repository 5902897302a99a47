// Server-side voucher service: codes -20500 to -20566.
// Codes of services this tool never talks to: the catalogue generates a generic
// text naming the group for each of them.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {

constinit const TErrorGroupDef g_sf_VoucherService{.unit = "errors.sf.VoucherService",
                                                   .subject = "server-side voucher service",
                                                   .first = -20500,
                                                   .last = -20566,
                                                   .languages =
                                                       kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                                   .fillText = "Voucher service error.",
                                                   .textCount = 66};

} // namespace qn::errors
