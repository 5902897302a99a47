// Fiscal storage module (Russia): codes -110900 to -110979.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Twenty-nine texts are spread over 80 codes: -110900 to -110909, -110916 to -110923, -110932,
// -110960 to -110962, and -110971 to -110979 except -110977 and -110978. Past -110909 the index is
// no longer -110900 - c; -110916 sits at index 10. -110902 and -110961 share the text "Wrong state
// FN", and -110900, the group's first code, reads "No error".
constexpr TErrorEntry kEnglish[] = {
    {-110900, "FISCAL NAKOPITEL( RUSSIA ) error: No error"},
    {-110901, "FISCAL NAKOPITEL( RUSSIA ) error: Unknown command, wrong format or wrong parameters"},
    {-110902, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong state FN"},
    {-110903, "FISCAL NAKOPITEL( RUSSIA ) error: FN error"},
    {-110904, "FISCAL NAKOPITEL( RUSSIA ) error: CC error( cryptographic co-processor )"},
    {-110905, "FISCAL NAKOPITEL( RUSSIA ) error: FN exploatation date expires"},
    {-110906, "FISCAL NAKOPITEL( RUSSIA ) error: FN archive is full"},
    {-110907, "FISCAL NAKOPITEL( RUSSIA ) error: Invalid date or time"},
    {-110908, "FISCAL NAKOPITEL( RUSSIA ) error: No data"},
    {-110909, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong command parameters"},
    {-110916, "FISCAL NAKOPITEL( RUSSIA ) error: TLV data over limit"},
    {-110917, "FISCAL NAKOPITEL( RUSSIA ) error: No connection"},
    {-110918, "FISCAL NAKOPITEL( RUSSIA ) error: Full resource ( cryptographic coprocessor )"},
    {-110919, "FISCAL NAKOPITEL( RUSSIA ) error: Full resource"},
    {-110920, "FISCAL NAKOPITEL( RUSSIA ) error: Full resource for documents for OFD"},
    {-110921, "FISCAL NAKOPITEL( RUSSIA ) error: Full resource for waiting transmitting data"},
    {-110922, "FISCAL NAKOPITEL( RUSSIA ) error: Shift duration more than 24 hours"},
    {-110923, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong time difference between two operations"},
    {-110932, "FISCAL NAKOPITEL( RUSSIA ) error: Data from OFD cannot be received"},
    {-110960, "FISCAL NAKOPITEL( RUSSIA ) error: Unknown error"},
    {-110961, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong state FN"},
    {-110962, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong number FN"},
    {-110971, "FISCAL NAKOPITEL( RUSSIA ) error: Cannot send"},
    {-110972, "FISCAL NAKOPITEL( RUSSIA ) error: No response"},
    {-110973, "FISCAL NAKOPITEL( RUSSIA ) error: Timeout"},
    {-110974, "FISCAL NAKOPITEL( RUSSIA ) error: Not enough"},
    {-110975, "FISCAL NAKOPITEL( RUSSIA ) error: Invalid length"},
    {-110976, "FISCAL NAKOPITEL( RUSSIA ) error: Wrong CRC"},
    {-110979, "FISCAL NAKOPITEL( RUSSIA ) error: Unknown communication error"},
};
} // namespace

// textCount 29 counts entries, not the 80 codes, and no fillText is set for the gaps. The
// languages mask has four flags and leaves out kLangPoland, unlike the other fd groups in these
// files.
constinit const TErrorGroupDef g_fd_FNakopitel{.unit = "errors.fd.FNakopitel",
                                               .subject = "fiscal storage module (Russia)",
                                               .first = -110900,
                                               .last = -110979,
                                               .languages =
                                                   kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                               .english = kEnglish,
                                               .textCount = 29};

} // namespace qn::errors
