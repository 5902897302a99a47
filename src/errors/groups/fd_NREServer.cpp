// Tax authority server: codes -110200 to -110226.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for -110200 through -110226, listed by decreasing code with no gaps. The entry for
// code c therefore sits at index -110200 - c; for example, -110212 is at index 12. Inserting a
// code out of order would break this one-to-one placement.
constexpr TErrorEntry kEnglish[] = {
    {-110200, "NAP server error: Error open session"},
    {-110201, "NAP server error: Error preparing data for server"},
    {-110202, "NAP server error: There is unsent data"},
    {-110203, "NAP server error: Receiving data error"},
    {-110204, "NAP server error: Empty data"},
    {-110205, "NAP server error: Server negative answer"},
    {-110206, "NAP server error: Wrong answer format"},
    {-110207, "NAP server error: Server HOSTDI is zerro"},
    {-110208, "NAP server error: Server exception"},
    {-110209, "NAP server error: Not registered on server"},
    {-110210, "NAP server error: Communication with NAP server is blocked"},
    {-110211, "NAP server error: Modem error"},
    {-110212, "NAP server error: NAP is busy"},
    {-110213, "NAP server error: Already registered"},
    {-110214, "NAP server error: Wrong PS type"},
    {-110215, "NAP server error: Deregistered in NAP"},
    {-110216, "NAP server error: Wrong IMSI number"},
    {-110217, "NAP server error: Device is blocked( maximum Z-reports )"},
    {-110218, "NAP server error: Wrong FD( Fiscal device ) type"},
    {-110219, "NAP server error: The ECR is blocked by server"},
    {-110220, "NAP server error: The ECR is blocked - server error"},
    {-110221, "NAP server error: No server address"},
    {-110222, "NAP server error: Max. registrations reached."},
    {-110223, "Invalid INN of the cashier"},
    {-110224, "Invalid INN of the server"},
    {-110225, "NAP server error: Device is blocked( unsent sales documents )"},
    {-110226, "NAP server error: Communication with NAP server is blocked. More than 24 hours from last sent receipt."},
};
} // namespace

// textCount is 27, which equals both the kEnglish entry count and the inclusive span from -110200
// to -110226, because this range has no gaps. A new code beyond -110226 needs last and textCount
// moved together. The languages mask ORs five flags, but only an English table is attached.
constinit const TErrorGroupDef g_fd_NREServer{.unit = "errors.fd.NREServer",
                                              .subject = "tax authority server",
                                              .first = -110200,
                                              .last = -110226,
                                              .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                           kLangRomanian | kLangPoland,
                                              .english = kEnglish,
                                              .textCount = 27};

} // namespace qn::errors
