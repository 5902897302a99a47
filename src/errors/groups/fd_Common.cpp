// Common logical errors: codes -101000 to -101016.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// There are sixteen texts for the 17 codes -101000 to -101016. Code -101002 has no entry, and the
// later entries keep their own codes rather than shifting, so entry position alone does not give
// the code; for example, index 2 holds -101003.
constexpr TErrorEntry kEnglish[] = {
    {-101000, "Common logical error: No heap memory( cannot allocate memory for operation )"},
    {-101001, "Common logical error: File manipulate error"},
    {-101003, "Common logical error: Operation is rejected"},
    {-101004, "Common logical error: Bad input. Some of the data or parameters are incorrect"},
    {-101005, "Common logical error: In Application Programming error"},
    {-101006, "Common logical error: The execution of the operation is not possible"},
    {-101007, "Common logical error: Timeout. The time for waiting execution is out"},
    {-101008, "Common logical error: Invalid time"},
    {-101009, "Common logical error: The operation is cancelled"},
    {-101010, "Common logical error: Invalid format"},
    {-101011, "Common logical error: Invalid data"},
    {-101012, "Common logical error: Data parsing error"},
    {-101013, "Common logical error: Hardware configuration error"},
    {-101014, "ERR_ACCESS_DENIED"},
    {-101015, "Wrong data length"},
    {-101016, "Error during verification of Z reports"},
};
} // namespace

// textCount 16 counts the kEnglish entries, not the 17 codes in the range. Because no fillText is
// set, -101002 gets no text from this definition.
constinit const TErrorGroupDef g_fd_Common{.unit = "errors.fd.Common",
                                           .subject = "common logical errors",
                                           .first = -101000,
                                           .last = -101016,
                                           .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                        kLangPoland,
                                           .english = kEnglish,
                                           .textCount = 16};

} // namespace qn::errors
