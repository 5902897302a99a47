// Client connection to a server: codes -23000 to -23007.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for eight consecutive codes, -23000 to -23007, in decreasing order. Code c sits at
// index -23000 - c; for example, the broadcast entry -23006 is index 6.
constexpr TErrorEntry kEnglish[] = {
    {-23000, "No internet connection."},
    {-23001, "Client can not connect to the server."},
    {-23002, "Client can not register calback."},
    {-23003, "Client can not disconnect properly from the server."},
    {-23004, "Client can not get user table from the server."},
    {-23005, "Client can not clear old transactions from the server."},
    {-23006, "Client can not broadcast the message."},
    {-23007, "Client can not execute update method (2)."},
};
} // namespace

// textCount 8 equals the kEnglish entries and the inclusive span from -23000 to -23007. An added
// code needs last and textCount changed with the table.
constinit const TErrorGroupDef g_sf_ClientConnection{.unit = "errors.sf.ClientConnection",
                                                     .subject = "client connection to a server",
                                                     .first = -23000,
                                                     .last = -23007,
                                                     .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                                  kLangRomanian | kLangPoland,
                                                     .english = kEnglish,
                                                     .textCount = 8};

} // namespace qn::errors
