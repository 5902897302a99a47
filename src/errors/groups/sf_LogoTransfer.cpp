// Logo file transfer: codes -42000 to -42005.
// Only the known texts are written out; the other codes of the group get the
// generic group text when the catalogue is built.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
constexpr TErrorEntry kEnglish[] = {
    {-42000, "getLogoFromPrinterToFile: Exception error"},
    {-42001, "getLogoFromPrinterToFile: Can not create target folder."},
    {-42004, "saveLogoFromFileToPrinter: file not exist."},
    {-42005, "saveLogoFromFileToPrinter: wrong file type."},
};
} // namespace

constinit const TErrorGroupDef g_sf_LogoTransfer{.unit = "errors.sf.LogoTransfer",
                                                 .subject = "logo file transfer",
                                                 .first = -42000,
                                                 .last = -42005,
                                                 .languages =
                                                     kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian,
                                                 .english = kEnglish,
                                                 .fillText = "Logo file transfer error.",
                                                 .textCount = 6};

} // namespace qn::errors
