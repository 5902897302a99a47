// Electronic journal: codes -105000 to -105013.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// Fourteen texts, one per code from -105000 to -105013 with no gap. "Almost full" (-105009) and
// "full" (-105010) are separate codes, and the last two entries drop the "EJ error:" prefix the
// others carry.
constexpr TErrorEntry kEnglish[] = {
    {-105000, "EJ error: No records in EJ"},
    {-105001, "EJ error: Cannot add to EJ"},
    {-105002, "EJ error: SAM module signature error"},
    {-105003, "EJ error: Signature key version is changed -> impossible check"},
    {-105004, "EJ error: Bad record in EJ"},
    {-105005, "EJ error: Generate signature error( cannoct generate signature )"},
    {-105006, "EJ error: Wrong type of document to sign"},
    {-105007, "EJ error: Document is already signed"},
    {-105008, "EJ error: EJ is not from this device"},
    {-105009, "EJ error: EJ is almost full"},
    {-105010, "EJ error: EJ is full"},
    {-105011, "EJ error: Wrong format of EJ"},
    {-105012, "The electronic journal is not ready."},
    {-105013, "Error in EJ structure. Create new one."},
};
} // namespace

// textCount 14 equals both the range size and the entry count. The languages mask lists the same
// five flags as each fd group in these files except g_fd_FNakopitel.
constinit const TErrorGroupDef g_fd_EJ{.unit = "errors.fd.EJ",
                                       .subject = "electronic journal",
                                       .first = -105000,
                                       .last = -105013,
                                       .languages =
                                           kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian | kLangPoland,
                                       .english = kEnglish,
                                       .textCount = 14};

} // namespace qn::errors
