// Network: codes -110700 to -110706.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for seven consecutive codes, -110700 to -110706, in decreasing order, so code c
// sits at index -110700 - c. For example, the SSL entry -110705 is at index 5.
constexpr TErrorEntry kEnglish[] = {
    {-110700, "Network error: Cannot resolve address"},
    {-110701, "Network error: Cannot open socket for communication with server"},
    {-110702, "Network error: Connection error( cannot connect to a server )"},
    {-110703, "Network error: Config error( for example: no server address )"},
    {-110704, "Network error: Connection socket is already opened"},
    {-110705, "Network error: SSL communication error( something went wrong in cryptographic protocol )"},
    {-110706, "Network error: HTTP communication error( something went wrong in http protocol )"},
};
} // namespace

// first and last bound the seven codes in kEnglish, and textCount 7 equals both the entry count
// and the gap-free span. All three values must stay in step if a code is added.
constinit const TErrorGroupDef g_fd_Network{.unit = "errors.fd.Network",
                                            .subject = "network",
                                            .first = -110700,
                                            .last = -110706,
                                            .languages = kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian |
                                                         kLangPoland,
                                            .english = kEnglish,
                                            .textCount = 7};

} // namespace qn::errors
