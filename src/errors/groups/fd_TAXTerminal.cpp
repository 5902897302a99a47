// Tax terminal: codes -110800 to -110855.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for the tax terminal in two runs: -110800 to -110815 (16 entries) and -110854 to
// -110855 (2). Codes -110816 to -110853 lie inside the range but have no entry. Within the first
// run, code c sits at index -110800 - c.
constexpr TErrorEntry kEnglish[] = {
    {-110800, "Tax terminal error: No error"},
    {-110801, "Tax terminal error: Unknown ID"},
    {-110802, "Tax terminal error: Invalid token( key from the server )"},
    {-110803, "Tax terminal error: Protocol error"},
    {-110804, "Tax terminal error: The command is unknown"},
    {-110805, "Tax terminal error: The command is not supported"},
    {-110806, "Tax terminal error: Invalid configuration"},
    {-110807, "Tax terminal error: SSL is not allowed"},
    {-110808, "Tax terminal error: Invalid request number"},
    {-110809, "Tax terminal error: Invalid retry request"},
    {-110810, "Tax terminal error: Cannot cancel ticket"},
    {-110811, "Tax terminal error: More than 24 hours from shift opening"},
    {-110812, "Tax terminal error: Invalid login name or password"},
    {-110813, "Tax terminal error: Incorrect request data"},
    {-110814, "Tax terminal error: Not enough cash"},
    {-110815, "Tax terminal error: Blocked from server"},
    {-110854, "Tax terminal error: Service temporarily unavailable"},
    {-110855, "Tax terminal error: Unknown error"},
};
} // namespace

// textCount is 18, the kEnglish entry count (16 + 2), not the 56 codes from -110800 to -110855. It
// has to be updated by hand whenever the table changes.
constinit const TErrorGroupDef g_fd_TAXTerminal{.unit = "errors.fd.TAXTerminal",
                                                .subject = "tax terminal",
                                                .first = -110800,
                                                .last = -110855,
                                                .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                             kLangRomanian | kLangPoland,
                                                .english = kEnglish,
                                                .textCount = 18};

} // namespace qn::errors
