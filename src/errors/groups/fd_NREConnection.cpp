// Connection to the tax authority server: codes -110400 to -110496.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for this group, one code and message per entry. The array sits in an unnamed
// namespace, so it has internal linkage and the same name kEnglish in the other group files does
// not clash at link time. Entries run in order of decreasing code, from -110400 toward -110496.
// The range has gaps: -110406 to -110409, -110419 and -110421 to -110480 carry no entry. The
// parameter entries follow code = -110480 - n, so parameter 1 is -110481 and parameter 16 is
// -110496.
constexpr TErrorEntry kEnglish[] = {
    {-110400, "Connection error: Connection init error"},
    {-110401, "NRA connection error: Wrong parameteres"},
    {-110402, "NRA connection error: No GPRS"},
    {-110403, "Connection error: Failed to initialize connection with NRA Repository Server"},
    {-110404, "Connection error: Wrong answer format"},
    {-110405, "Connection error: Wrong configuration"},
    {-110410, "Connection error: Procedure I01 is needed"},
    {-110411, "Connection error: Procedure I02 is needed"},
    {-110412, "Connection error: Procedure I03 is needed"},
    {-110413, "Connection error: Procedure I04 is needed"},
    {-110414, "Connection error: Procedure I05 is needed"},
    {-110415, "Connection error: Procedure I06 is needed"},
    {-110416, "Connection error: Procedure I07 is needed"},
    {-110417, "Connection error: Procedure I08 is needed"},
    {-110418, "Maximum number of unsent Z reports reached!"},
    {-110420, "NRA server returns error"},
    {-110481, "Error in answer from NRA server on parameter 1"},
    {-110482, "Error in answer from NRA server on parameter 2"},
    {-110483, "Error in answer from NRA server on parameter 3"},
    {-110484, "Error in answer from NRA server on parameter 4"},
    {-110485, "Error in answer from NRA server on parameter 5"},
    {-110486, "Error in answer from NRA server on parameter 6"},
    {-110487, "Error in answer from NRA server on parameter 7"},
    {-110488, "Error in answer from NRA server on parameter 8"},
    {-110489, "Error in answer from NRA server on parameter 9"},
    {-110490, "Error in answer from NRA server on parameter 10"},
    {-110491, "Error in answer from NRA server on parameter 11"},
    {-110492, "Error in answer from NRA server on parameter 12"},
    {-110493, "Error in answer from NRA server on parameter 13"},
    {-110494, "Error in answer from NRA server on parameter 14"},
    {-110495, "Error in answer from NRA server on parameter 15"},
    {-110496, "Error in answer from NRA server on parameter 16"},
};
} // namespace

// Group record linking the code range to its texts. constinit makes the compiler reject any
// initializer that is not a constant expression, so the record is already filled in before any
// other file's dynamic initialization reads it. first holds the code nearest zero and last the
// most negative one. textCount is 32, the number of kEnglish entries (6 + 9 + 1 + 16), not the 97
// codes from first to last, so it must change whenever an entry is added or removed.
constinit const TErrorGroupDef g_fd_NREConnection{.unit = "errors.fd.NREConnection",
                                                  .subject = "connection to the tax authority server",
                                                  .first = -110400,
                                                  .last = -110496,
                                                  .languages = kLangBulgarian | kLangEnglish | kLangRussian |
                                                               kLangRomanian | kLangPoland,
                                                  .english = kEnglish,
                                                  .textCount = 32};

} // namespace qn::errors
