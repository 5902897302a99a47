// Lookups in the error message catalogue: texts per group and language, the
// lookup rules for codes outside the groups, and the shape of the tables.
#include "errors/ErrorCatalogue.h"

#include <gtest/gtest.h>

#include <QSet>

#include <set>

using qn::errors::errorGroups;
using qn::errors::find_ErrorGroup;
using qn::errors::find_ErrorMessage;
using qn::errors::TErrorGroupDef;
using L = TErrorLanguages;

namespace {

// The five languages of the catalogue, walked through for each group by the group test.
constexpr L kAllLanguages[] = {L::Bulgarian, L::English, L::Russian, L::Romanian, L::Poland};

// One lookup and the text it must give. The text is compared as UTF-8 bytes against toStdString of
// the result.
struct LookupCase {
    qint32 code;
    L language;
    const char *text; // UTF-8
};

// Lets gtest print a case as code/language, for example -6/Poland, when it fails.
std::ostream &operator<<(std::ostream &os, const LookupCase &c)
{
    return os << c.code << "/" << qn::errors::languageName(c.language).toStdString();
}

// Runs once for each case of the Rules, Generic and Groups instantiations.
class CatalogueLookup : public ::testing::TestWithParam<LookupCase> {};

// Compares the whole text, so an empty expected text needs an empty result, not the generic one.
TEST_P(CatalogueLookup, GivesTheText)
{
    const LookupCase &c = GetParam();
    EXPECT_EQ(find_ErrorMessage(c.code, c.language).toStdString(), std::string(c.text));
}

// Rules of the lookup: success, codes outside every group, languages a group lacks,
// codes of a range without a text.
const LookupCase kRuleCases[] = {
    {0, L::English, "No error"},
    {0, L::Bulgarian, "No error"},
    {0, L::Poland, "No error"},
    {-7777, L::English, "General error/Unknown error. [-7777]"},
    {-7777, L::Bulgarian, "General error/Unknown error. [-7777]"},
    {-7777, L::Poland, "General error/Unknown error. [-7777]"},
    {53, L::English, "General error/Unknown error. [53]"},
    {52, L::English, "End the day first"},
    {1, L::English, "PIN pad result."},
    {9, L::Russian, "Timeout occurs"},
    {9, L::Bulgarian, "Timeout occurs"},
    {9, L::Romanian, "General error/Unknown error. [9]"}, // the PIN pad group has no Romanian table
    {9, L::Poland, "General error/Unknown error. [9]"},
    {-10501, L::English, ""}, // inside a range, no entry
    {-10501, L::Bulgarian, ""},
    {-10501, L::Poland, ""},
    {-22, L::English, ""},
    {-25, L::Romanian, ""},
    {-26, L::English, "General error/Unknown error. [-26]"},
    {-111037, L::English, ""},
    {-150001, L::Poland, "General error/Unknown error. [-150001]"}, // old numbering: no Polish table
    {-110979, L::Poland, "General error/Unknown error. [-110979]"},
    {-100000, L::English, "General error/Unknown error. [-100000]"}, // within the bands, in no group
    {-200000, L::English, "General error/Unknown error. [-200000]"},
    {-200001, L::English, "General error/Unknown error. [-200001]"},
    {-170006, L::English, "General error/Unknown error. [-170006]"},
    {2147483647, L::English, "General error/Unknown error. [2147483647]"},
    {-2147483647 - 1, L::English, "General error/Unknown error. [-2147483648]"},
};
// The rule cases show three outcomes. A code in no group gives the generic text with the code in
// brackets in every language: -7777, 53, and even INT32_MIN, printed as -2147483648. A group
// without the asked language gives the same generic text, as 9 does in Romanian. A code inside a
// group's range but without an entry gives an empty string in any language, as -10501 does.
INSTANTIATE_TEST_SUITE_P(Rules, CatalogueLookup, ::testing::ValuesIn(kRuleCases));

// The generic codes in every language: Russian and Romanian use the English texts.
const LookupCase kGenericCases[] = {
    {-1, L::English, "General error / Unknown error."},
    {-1, L::Bulgarian, "Неизвестна грешка"},
    {-1, L::Poland, "Błąd ogólny."},
    {-6, L::English, "Timeout expired."},
    {-6, L::Russian, "Timeout expired."},
    {-6, L::Romanian, "Timeout expired."},
    {-6, L::Bulgarian,
     "Изход от процедура или метод по време. (Устройството не е отговорило в рамките на зададен "
     "предварително интервал.)"},
    {-6, L::Poland, "Limit czasu upłynął."},
    {-12, L::Poland, "Błąd pamięci CRC."},
    {-16, L::Bulgarian, "The device or resource does not exists."},
    {-19, L::Poland, "Operacja nie powiodła się."},
    {-23, L::English,
     "Error which was obtained in GetStatus method. Some bits in the status bytes of the fiscal "
     "device was raised."},
    {-23, L::Poland, "Błąd."},
};
// Generic texts differ per language. The English text of -1, "General error / Unknown error.", has
// blanks around the slash and no code, unlike the fallback text. -16 gives the English text even
// in Bulgarian.
INSTANTIATE_TEST_SUITE_P(Generic, CatalogueLookup, ::testing::ValuesIn(kGenericCases));

// One or more codes of every other group, with quotes, double blanks and typos as written.
const LookupCase kGroupCases[] = {
    {18, L::English, "The button \"CANCEL\" is pressed"},
    {41, L::Russian, "The button \"OK\" is pressed"},
    {-10000, L::Poland, "Mifare operation successful."},
    {-10005, L::English, "Mifare card reader error."},
    {-10014, L::English, "Mifare value error."},
    {-10516, L::English, "Check whether the parameter is real number. [OUTPTUT]"},
    {-10528, L::English, "Successfully canceled PinPad transaction (automatically  - from settings)"},
    {-10529, L::Poland, "The CSV file is not in format (\"\";\"\";\"\";)"},
    {-10530, L::Romanian, "This is a header row."},
    {-16501, L::English, "The communication thread is busy - execution of the command."},
    {-16510, L::English, "PIN pad communication engine error."},
    {-20500, L::English, "Voucher service error."},
    {-20565, L::Romanian, "Voucher service error."},
    {-20566, L::English, ""}, // 66 texts for 67 codes
    {-20500, L::Poland, "General error/Unknown error. [-20500]"},
    {-23001, L::English, "Client can not connect to the server."},
    {-26016, L::English, "Update service error (device records)."},
    {-27000, L::Bulgarian, "Update service error (device lists)."},
    {-28024, L::English, "Firmware file header error."},
    {-29013, L::Poland, "File upload service error."},
    {-33033, L::English, "Empty stamp name."},
    {-33052, L::English, "The status of the transaction is still \"executing\"."},
    {-33065, L::English, "Remote error - not supported command."},
    {-35006, L::English, "Update task date error."},
    {-38000, L::Poland, "Device production database error."},
    {-42004, L::English, "saveLogoFromFileToPrinter: file not exist."},
    {-42002, L::English, "Logo file transfer error."},
    {-42004, L::Poland, "General error/Unknown error. [-42004]"},
    {-43001, L::Poland, "Database or production service error."},
    {-43104, L::Poland, "Database or production service error."},
    {-43105, L::Poland, ""}, // the Polish table lacks 42 of the 146 codes
    {-43105, L::English, "Database or production service error."},
    {-43149, L::English, ""},
    {-100005, L::English, "General error in fiscal device: There are no records found"},
    {-100007, L::English, "Wrong mode( standart, training...)  is selected."},
    {-100108, L::English, "Fiscal memory error: Maximum number of block  in fiscal memory"},
    {-100407, L::English, "Line thermal printer mechanism error: Cutter error"},
    {-100506, L::English, "System error: No RAM battery"},
    {-101009, L::English, "Common logical error: The operation is cancelled"},
    {-101002, L::English, ""},
    {-101500, L::English, "Update error: No update. The device is up to date"},
    {-102009, L::English, "ECR error: VAT rates is not set."},
    {-103004, L::English, "PLU database error: PLU has turnover"},
    {-103008, L::English, "Can\"t open the PLU database file"},
    {-104006, L::English, "Service operation error: Z report closed."},
    {-105007, L::English, "EJ error: Document is already signed"},
    {-106002, L::English, "Client database error: EIK already exists"},
    {-107004, L::English, "Wrong certificate password."},
    {-109984, L::English, "Smartcard error: Supply voltage drop, a VCC over-current detection or overheating."},
    {-110011, L::English, "SAM module error: Cannot get last transaction from SAM"},
    {-110025, L::English, "SAM module error: Not opened( empty ) Z - report -> \"Z impossible\""},
    {-110106, L::English, "Device error: Device is in service mode"},
    {-110213, L::English, "NAP server error: Already registered"},
    {-110301, L::English, "Working error: Invalid parameters"},
    {-110481, L::English, "Error in answer from NRA server on parameter 1"},
    {-110506, L::English, "Modem error: Modem initializing"},
    {-110601, L::English, "Modem error: Device is not connected to AP( access point )"},
    {-110703, L::English, "Network error: Config error( for example: no server address )"},
    {-110809, L::English, "Tax terminal error: Invalid retry request"},
    {-110920, L::Russian, "FISCAL NAKOPITEL( RUSSIA ) error: Full resource for documents for OFD"},
    {-111004, L::English, "Registration mode error: PLU code was not found"},
    {-111004, L::Poland, "Registration mode error: PLU code was not found"},
    {-111049, L::English, "Registration mode error: Buyers TIN is not entered"},
    {-111087, L::English, "Disallowed \"признак расчета\" (Russia)"},
    {-111500, L::English, "Pinpad error: No error from pinpad"},
    {-111555, L::English, "Pinpad error: No connection with pinpad"},
    {-111703, L::Bulgarian, "Entered cashback is bigger than cashback limit."},
    {-112004, L::English, "Fiscal printer error: Wrong date/time"},
    {-112109, L::English, "Invalid syntax of parameter 9."},
    {-112209, L::English, "Bad value of parameter 9."},
    {-113001, L::English, "Flash memory error: Sector size error"},
    {-114000, L::English, "POS- terminal error: Communication channel is closed"},
    {-114998, L::English, "Crypto module error: Wrong ID numbers"},
    {-116000, L::English, "Crypto module еррор: Crypto module errors range begin."},
    {-116001, L::English, ""},
    {-118004, L::English, "ECR server error: Receiving timeout. No data is receivec on time"},
    {-120002, L::English, "Programming: Date and time is under the range."},
    {-150311, L::Romanian, "Fiscal memory in \"Read only\" mode"},
    {-150312, L::English, "Fiscal memory is disconnected"},
    {-170003, L::English, "USB error: File open error"},
};
// The group cases keep the texts with their spelling as written. -20566 is the code of its range
// without a text, so it gives an empty string. -20500 in Polish gives the generic text because
// that group has no Polish table. -43105 in Polish is empty even though the code has an English
// text.
INSTANTIATE_TEST_SUITE_P(Groups, CatalogueLookup, ::testing::ValuesIn(kGroupCases));

// Codes of a group that have a text in English, counted by looking them up.
int textsIn(const TErrorGroupDef &g, L language)
{
    // Walks every code from lowest to highest inclusive with a qint64 counter, so the step past
    // highest cannot overflow a qint32. It counts the codes whose lookup in the given language is
    // not empty.
    int n = 0;
    for (qint64 code = g.lowest(); code <= g.highest(); ++code)
        if (!find_ErrorMessage(qint32(code), language).isEmpty())
            ++n;
    return n;
}

TEST(CatalogueGroups, RangesLieInTheLookupBandsAndDoNotOverlap)
{
    std::set<std::pair<qint32, qint32>> ranges;
    // Each group must lie wholly inside one band (1..52, -100000..-1 or -200000..-100001), and
    // find_ErrorGroup must return that same group for both its first and its last code.
    for (const TErrorGroupDef *g : errorGroups()) {
        SCOPED_TRACE(g->unit);
        const bool pinPad = g->lowest() >= 1 && g->highest() <= 52;
        const bool framework = g->lowest() >= -100000 && g->highest() <= -1;
        const bool device = g->lowest() >= -200000 && g->highest() <= -100001;
        EXPECT_TRUE(pinPad || framework || device);
        EXPECT_EQ(find_ErrorGroup(g->first), g);
        EXPECT_EQ(find_ErrorGroup(g->last), g);
        ranges.insert({g->lowest(), g->highest()});
    }
    // The set orders the ranges by lowest code, and each must start above the previous highest, so
    // [-10599, -10500] followed by [-10510, -10400] would fail. Starting at the qint64 minimum
    // lets the first range pass.
    qint64 previousHighest = std::numeric_limits<qint64>::min();
    for (const auto &[lo, hi] : ranges) {
        EXPECT_GT(lo, previousHighest) << "range " << lo << ".." << hi << " overlaps the one before";
        previousHighest = hi;
    }
}

// Every written text is reached by the lookup, lies in its group's range, and
// the group ends up with as many English texts as it counts.
TEST(CatalogueGroups, EveryGroupHasItsTextsInEveryLanguageItSupports)
{
    for (const TErrorGroupDef *g : errorGroups()) {
        SCOPED_TRACE(g->unit);
        // seen collects the English codes, both for the duplicate check and for the translation
        // check below.
        QSet<qint32> seen;
        // Each English entry must lie in the group's range, appear only once and come back
        // unchanged from the lookup.
        for (const auto &e : g->english) {
            EXPECT_TRUE(g->contains(e.code)) << e.code;
            EXPECT_FALSE(seen.contains(e.code)) << "duplicate " << e.code;
            seen.insert(e.code);
            EXPECT_EQ(find_ErrorMessage(e.code, L::English), QString::fromUtf8(e.text)) << e.code;
        }
        // Each Bulgarian or Polish entry needs an English entry for the same code.
        for (const auto &table : {g->bulgarian, g->polish})
            for (const auto &e : table)
                EXPECT_TRUE(seen.contains(e.code)) << "translated code without an English text: " << e.code;

        // textCount must equal the number of non-empty English lookups over the whole range.
        EXPECT_EQ(textsIn(*g, L::English), g->textCount);
        for (L language : kAllLanguages) {
            // A language the group lacks falls back to the generic text naming the code, checked
            // here on the group's first code.
            if (!g->hasLanguage(language)) {
                // the generic text, which names the code
                EXPECT_EQ(find_ErrorMessage(g->first, language),
                          QStringLiteral("General error/Unknown error. [%1]").arg(g->first));
                continue;
            }
            // Poland expects polishTextCount when it is 0 or more, since the Polish table may lack
            // codes such as -43105. A negative polishTextCount makes Poland expect textCount, like
            // every other language the group supports.
            const int expected = language == L::Poland && g->polishTextCount >= 0 ? g->polishTextCount : g->textCount;
            EXPECT_EQ(textsIn(*g, language), expected) << qn::errors::languageName(language).toStdString();
        }
    }
}

TEST(CatalogueGroups, GroupTextTellsAMissingLanguageFromAMissingEntry)
{
    // groupText returns no value when the group has no table for the language, as for PIN pad code
    // 9 in Romanian. It returns an empty string when the table exists but lacks the code, as for
    // -10501 in Romanian. find_ErrorGroup gives nullptr for 0, 53 and -200001, which lie outside
    // every group.
    const TErrorGroupDef *pinPad = find_ErrorGroup(9);
    ASSERT_NE(pinPad, nullptr);
    EXPECT_FALSE(qn::errors::groupText(*pinPad, 9, L::Romanian).has_value());
    const TErrorGroupDef *checks = find_ErrorGroup(-10501);
    ASSERT_NE(checks, nullptr);
    const auto text = qn::errors::groupText(*checks, -10501, L::Romanian);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->isEmpty());
    EXPECT_EQ(find_ErrorGroup(0), nullptr);
    EXPECT_EQ(find_ErrorGroup(53), nullptr);
    EXPECT_EQ(find_ErrorGroup(-200001), nullptr);
}

TEST(CatalogueLanguages, NamesRoundTripAndUnknownNamesAreRejected)
{
    // Every language name must map back to the same language.
    for (L language : kAllLanguages)
        EXPECT_EQ(qn::errors::languageFromName(qn::errors::languageName(language)), language);
    // The lowercase "poland" is accepted. The empty string, "Polish", an unknown language and
    // "English" with a trailing blank are all rejected.
    EXPECT_EQ(qn::errors::languageFromName(u"poland"), L::Poland);
    EXPECT_EQ(qn::errors::languageName(L::Poland), QStringLiteral("Poland"));
    for (const char16_t *bad : {u"", u"Polish", u"German", u"English "})
        EXPECT_FALSE(qn::errors::languageFromName(bad).has_value());
}

} // namespace
