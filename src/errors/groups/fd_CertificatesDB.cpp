// Certificates: codes -107001 to -107007.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Seven texts cover -107001 to -107007 with no gap. The group starts at -107001, not -107000, so
// -107000 falls outside it.
constexpr TErrorEntry kEnglish[] = {
    {-107001, "Invalid certificate."},        {-107002, "Certificate exist."}, {-107003, "Certificate unpack failed."},
    {-107004, "Wrong certificate password."}, {-107005, "File write error."},  {-107006, "File read error."},
    {-107007, "Certificate not found."},
};
} // namespace

// textCount 7 matches the seven entries, and the languages mask has the same five flags as
// g_fd_Battery. fillText is omitted, so it keeps its default.
constinit const TErrorGroupDef g_fd_CertificatesDB{.unit = "errors.fd.CertificatesDB",
                                                   .subject = "certificates",
                                                   .first = -107001,
                                                   .last = -107007,
                                                   .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                kLangRomanian | kLangPoland,
                                                   .english = kEnglish,
                                                   .textCount = 7};

} // namespace qn::errors
