// Article (PLU) database: codes -103000 to -103008.
#include "errors/groups/ErrorGroups.h"

namespace qn::errors {
namespace {
// English texts for the article database, nine consecutive codes from -103000 to -103008 in
// decreasing order. Code c sits at index -103000 - c; for example, the full-database entry -103003
// is index 3.
constexpr TErrorEntry kEnglish[] = {
    {-103000, "PLU database error: PLU database is not found"},
    {-103001, "PLU database error: PLU code already exists"},
    {-103002, "PLU database error: Barcode already exists"},
    {-103003, "PLU database error: PLU database is full"},
    {-103004, "PLU database error: PLU has turnover"},
    {-103005, "PLU database error: In the PLU base has an article with same name."},
    {-103006, "PLU database error: PLU name is not unique."},
    {-103007, "PLU database error: Database format is not compatible."},
    {-103008, "Can\"t open the PLU database file"},
};
} // namespace

// textCount 9 equals the kEnglish entries and the inclusive span from -103000 to -103008. An added
// code needs last and textCount changed along with the table.
constinit const TErrorGroupDef g_fd_PLU{.unit = "errors.fd.PLU",
                                        .subject = "article (PLU) database",
                                        .first = -103000,
                                        .last = -103008,
                                        .languages =
                                            kLangBulgarian | kLangEnglish | kLangRussian | kLangRomanian | kLangPoland,
                                        .english = kEnglish,
                                        .textCount = 9};

} // namespace qn::errors
