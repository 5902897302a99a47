// SAM module: codes -110000 to -110025.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for the SAM module, listed by decreasing code in three runs with gaps between
// them. The runs are -110000 to -110006 (7 entries), -110010 to -110014 (5) and -110021 to -110025
// (5). Codes -110007 to -110009 and -110015 to -110020 lie inside the range but have no entry.
constexpr TErrorEntry kEnglish[] = {
    {-110000, "SAM module error: SAM init error"},
    {-110001, "SAM module error: Error, while trying to open SAM module with programmed serial number"},
    {-110002, "SAM module error: Opening SAM with empty ID"},
    {-110003, "SAM module error: SAM select file error"},
    {-110004, "SAM module error: SAM init telegram error"},
    {-110005, "SAM module error: SAM is already open"},
    {-110006, "SAM module error: SAM communication error"},
    {-110010, "SAM module error: Operation execution in SAM module is unsuccessful"},
    {-110011, "SAM module error: Cannot get last transaction from SAM"},
    {-110012, "SAM module error: Cannot register current transaction in SAM"},
    {-110013, "SAM module error: Cannot get Z-report from SAM"},
    {-110014, "SAM module error: Cannot register Z-report in SAM"},
    {-110021, "SAM module error: Transaction is closed in SAM -> \"closing needed\""},
    {-110022, "SAM module error: Z-report already closed in SAM -> \"Z needed\""},
    {-110023, "SAM module error: Unsent Z-reports -> \"communication needed\""},
    {-110024, "SAM module error: Overflow in reg -> \"Z needed\""},
    {-110025, "SAM module error: Not opened( empty ) Z - report -> \"Z impossible\""},
};
} // namespace

// textCount is 17, the kEnglish entry count (7 + 5 + 5), not the 26 codes from -110000 to -110025.
// Because of the gaps, textCount cannot be derived from first and last and must be updated by hand
// with the table.
constinit const TErrorGroupDef g_fd_SAMModule{.unit = "errors.fd.SAMModule",
                                              .subject = "SAM module",
                                              .first = -110000,
                                              .last = -110025,
                                              .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                           kLangRomanian | kLangPoland,
                                              .english = kEnglish,
                                              .textCount = 17};

} // namespace qn::errors
