// Service operations: codes -104000 to -104012.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for thirteen consecutive codes, -104000 to -104012, in decreasing order. Code c
// sits at index -104000 - c; for example, the backup entry -104009 is index 9.
constexpr TErrorEntry kEnglish[] = {
    {-104000, "Service operation error: Z report is needed for this operation"},
    {-104001, "Service operation error: Service jumper is needed for this operation"},
    {-104002, "Service operation error: Service password is needed for this operation"},
    {-104003, "Service operation error: The operation is forbidden"},
    {-104004, "Service operation error: Service intervention is needed"},
    {-104005, "Service operation error: All clearing report is needed."},
    {-104006, "Service operation error: Z report closed."},
    {-104007, "Service operation error: Montly report needed."},
    {-104008, "Service operation error: Year report needed."},
    {-104009, "Service operation error: Backup needed."},
    {-104010, "ERR_NEED_ALL_PAIDOUT"},
    {-104011, "Clearing report for operator is needed."},
    {-104012, "Clearing report for item group is needed."},
};
} // namespace

// textCount 13 equals the kEnglish entries and the inclusive span from -104000 to -104012. A new
// code below -104012 needs last and textCount changed along with the table.
constinit const TErrorGroupDef g_fd_Service{.unit = "errors.fd.Service",
                                            .subject = "service operations",
                                            .first = -104000,
                                            .last = -104012,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .textCount = 13};

} // namespace qn::errors
