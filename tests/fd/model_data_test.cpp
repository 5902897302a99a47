// The VR-71QN's description data: status bit texts, parameter codes, OPOS properties.
#include "fd/model/StatusBitTexts.h"
#include "fd/model/TROPOS.h"
#include "fd/model/VR71QNData.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QSet>

// Readable QString values in failure messages.
static void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using enum TMayUseAfter;
using enum TRWType;

// Each case pins one status bit from one of the eight status bytes in both text sets, and the loop
// then checks set numbers 2 and -1 as well; punctuation counts, so "Always 1" at 6.7 and "Always
// 1." at 7.7 are different expected texts.
TEST(StatusBitTexts, BothSetsForBitsOfEveryByte)
{
    // One expected entry: byte index, bit index, and the set-0 and set-1 texts as UTF-16 literals,
    // so characters outside Latin-1 such as the curly quotes compare exactly.
    struct Case {
        int byte, bit;
        const char16_t *first;
        const char16_t *second;
    };
    // The cases reach every byte 0-7 but only some bits of each; in bytes 6 and 7 both sets hold
    // the same English text, so there the set-1 column equals the set-0 column.
    const Case cases[] = {
        {0, 7, u"Always 1", u"Permanent 1."},
        {0, 6, u"Cover is open", u"Capac deschis."},
        {0, 5, u"General error - this is OR of all errors marked with #",
         u"Eroare Generala - Afisare asociata pentru erorile marcate cu #."},
        {0, 0, u"# Syntax error", u"# Eroare sintaxa."},
        {1, 7, u"Always 1", u"Permanent 1."},
        {1, 3, u"Always 0", u"Permanent 0."},
        {1, 2, u"More than 24 hours after day opening", u"Depasire 24 ore de la ultima vanzare."},
        {1, 0, u"# Overflow during command execution", u"# depasire de memorie in timpul executiei."},
        {2, 6, u"Always 0", u"Permanent 0."},
        {2, 2, u"EJ is full", u"JE plin."},
        {2, 0, u"# End of paper", u"# Sfarsit hartie."},
        {3, 7, u"Always 1", u"Permanent 1."},
        {3, 4, u"Always 0", u"Permanent 0."},
        {3, 0, u"Always 0", u"Permanent 0."},
        {4, 7, u"Always 1", u"Permanent 1."},
        {4, 5, u"OR of all errors marked with \u2018*\u2019 from Bytes 4 \u0438 5",
         u"Afisare asociata pentru erorile marcate cu \u2018*\u2019 la octetii 4 si 5."},
        {4, 3, u"There is space for less than 60 reports in Fiscal memory",
         u"Spatiu in MF pentru mai putin de 60 rapoarte."},
        {4, 0, u"* Error accessing data in the FM", u"* Eroare la accesarea datelor din MF."},
        {5, 5, u"Always 0", u"Permanent 0."},
        {5, 4, u"VAT are set at least once", u"TVA inscris cel putin odata."},
        {5, 2, u"Always 0", u"Permanent 0."},
        {5, 1, u"FM is formated", u"MF formatata."},
        {6, 7, u"Always 1", u"Always 1"},
        {6, 3, u"Always 0", u"Always 0"},
        {6, 0, u"Always 0", u"Always 0"},
        {7, 7, u"Always 1.", u"Always 1."},
        {7, 2, u"Always 0", u"Always 0"},
        {7, 1, u"Always 0.", u"Always 0."},
        {7, 6, u"Always 0.", u"Always 0."},
    };
    for (const auto &c : cases) {
        // Converting once per case gives all four comparisons the same QString pair, and the
        // streamed byte and bit name the failing case in the gtest message.
        const QString first = QString::fromUtf16(c.first), second = QString::fromUtf16(c.second);
        EXPECT_EQ(statusBitText(c.byte, c.bit, 0), first) << c.byte << "," << c.bit;
        EXPECT_EQ(statusBitText(c.byte, c.bit, 1), second) << c.byte << "," << c.bit;
        // Any set number other than 1 selects the first set.
        EXPECT_EQ(statusBitText(c.byte, c.bit, 2), first) << c.byte << "," << c.bit;
        EXPECT_EQ(statusBitText(c.byte, c.bit, -1), first) << c.byte << "," << c.bit;
    }
}

TEST(StatusBitTexts, QuotesAndCyrillicLetterAreTheExactCharacters)
{
    const QString t = statusBitText(4, 5, 0);
    EXPECT_TRUE(t.contains(QChar(0x2018)));
    EXPECT_TRUE(t.contains(QChar(0x2019)));
    EXPECT_TRUE(t.contains(QChar(0x0438)));
    EXPECT_FALSE(t.contains(QLatin1Char('\'')));
    EXPECT_FALSE(t.contains(QLatin1String(" u ")));
}

// The table spans bytes 0-7 and bits 0-7, so 8 or -1 on either axis lies outside it; statusBitText
// answers those with an empty string, checked here with set 1.
TEST(StatusBitTexts, IndexesOutsideTheTableGiveEmptyText)
{
    // The first pair spells std::pair so the braced list deduces one element type for the
    // structured binding.
    for (auto [byte, bit] : {std::pair{8, 0}, {-1, 0}, {0, 8}, {0, -1}})
        EXPECT_TRUE(statusBitText(byte, bit, 1).isEmpty()) << byte << "," << bit;
}

// The parameter-code table is checked at fixed positions, then the two sets count how many codes
// and names repeat.
TEST(ModelPcrTable, EntriesAndParticulars)
{
    const auto entries = vr71qn::pcrEntries();
    // ASSERT rather than EXPECT, so a shorter table ends the test before entries[s.index] can run
    // past the end.
    ASSERT_EQ(entries.size(), 132u);
    struct Spot {
        size_t index;
        int code;
        const char *name;
    };
    // Positions in the vector, not codes, locate each spot: the codes are not in ascending order
    // (810001 sits at 115, before 91001 at 124), so inserting an entry shifts every later spot.
    const Spot spots[] = {
        {0, 10001, "last_ErrorCode"},
        {4, 21003, "eSBit_Command_SyntaxError"},
        {5, 21003, "eSBit_Command_InvalidCode"}, // the same code twice
        {57, 51016, "max_InOut_Sum"},            // 51015 is not used
        {59, 52002, "sdn_Sum_InOut"},
        {60, 52003, "sdn_Sum_InOut"}, // the same name twice
        {92, 72003, "firmware_Version"},
        {112, 73805, "nre_Service_EIK"},
        {113, 73901, "nre_Service_EIK"}, // the same name twice
        {115, 810001, "rs232_ComPort_FiscalDevice"},
        {124, 91001, "communication_Type"},
        {131, 92003, "logValue_FileName"},
    };
    // EXPECT_STREQ compares the C strings by content; EXPECT_EQ on two const char pointers would
    // compare addresses.
    for (const auto &s : spots) {
        EXPECT_EQ(entries[s.index].code, s.code) << s.index;
        EXPECT_STREQ(entries[s.index].name, s.name) << s.index;
    }
    // Apart from the listed duplicates every code and every name is unique.
    QSet<int> codes;
    // Names go into a QSet of QString so duplicates are found by text; a set of raw pointers would
    // compare addresses.
    QSet<QString> names;
    for (const auto &e : entries) {
        codes.insert(e.code);
        names.insert(QString::fromLatin1(e.name));
    }
    // 132 entries with 21003 used twice leave 131 distinct codes; sdn_Sum_InOut and
    // nre_Service_EIK each used twice leave 130 distinct names.
    EXPECT_EQ(codes.size(), 131);
    EXPECT_EQ(names.size(), 130);
}

// pcrCodeText zero-pads to nine digits: 10001 gets four leading zeros, 810001 three, and 0 becomes
// nine zeros.
TEST(ModelPcrTable, CodeTextIsNineDigits)
{
    EXPECT_EQ(vr71qn::pcrCodeText(10001), "000010001");
    EXPECT_EQ(vr71qn::pcrCodeText(810001), "000810001");
    EXPECT_EQ(vr71qn::pcrCodeText(0), "000000000");
}

// Every property of the model's list is added under kOposDCode, and the collections split them by
// type into 78 Booleans, 32 integers and 12 texts, 122 in all.
TEST(ModelOposTable, FilesIntoTheThreeCollectionsWithTheParticulars)
{
    TROPOS opos;
    // The ASSERT inside the loop stops at the first property addProperty refuses, before the
    // counts below are checked.
    for (const auto &p : vr71qn::oposProperties())
        ASSERT_TRUE(opos.Props().addProperty(vr71qn::kOposDCode, p.name, p.value, p.version, p.useAfter, p.mutability));
    // These are references into the collections opos owns, so they are valid only while opos is
    // alive in this test.
    const TBPC &b = opos.Props().bValues();
    const TIPC &i = opos.Props().iValues();
    const TSPC &s = opos.Props().sValues();
    // Asserting the counts first keeps every GetItem index in the spots below inside its
    // collection.
    ASSERT_EQ(b.Count(), 78);
    ASSERT_EQ(i.Count(), 32);
    ASSERT_EQ(s.Count(), 12);

    // Expected attributes of one property at a fixed position; value is valueText's form: "False"
    // or "True" for Booleans, "0" for integers, empty for texts.
    struct Spot {
        const TOPItem *item;
        const char *name;
        TRWType mutability;
        TMayUseAfter useAfter;
        const char *version;
        const char *value;
    };
    // Each spot fixes both the content and the position of an item within its collection, so a
    // reordered property list fails here even with unchanged data.
    const Spot spots[] = {
        {b.GetItem(0), "AutoDisable", rwt_ReadWrite, mua_NotSupported, "1.3", "False"},
        {b.GetItem(1), "Claimed", rwt_ReadOnly, mua_Open, "1.3", "False"},
        {b.GetItem(3), "DeviceEnabled", rwt_ReadWrite, mua_OpenClaim, "1.3", "False"},
        {b.GetItem(7), "CoverOpen", rwt_ReadOnly, mua_OpenClaimEnable, "1.3", "False"},
        {b.GetItem(18), "CapCompareFirmwareVersion", rwt_ReadOnly, mua_Open, "1.9", "True"},
        {b.GetItem(26), "CapAmountNotPaid", rwt_ReadOnly, mua_Deprecated, "1.3", "False"},
        {b.GetItem(49), "CapPositiveSubtotalAdjustment", rwt_ReadOnly, mua_Open, "1.11", "False"},
        {b.GetItem(54), "CapEmptySensor", rwt_ReadOnly, mua_Open, "1.3", "False"},
        {b.GetItem(77), "CapXReport", rwt_ReadOnly, mua_Open, "1.3", "False"},
        {i.GetItem(0), "DataCount", rwt_ReadOnly, mua_NotSupported, "1.3", "0"},
        {i.GetItem(4), "State", rwt_ReadOnly, mua_Always, "1.3", "0"},
        {i.GetItem(7), "PhysicalDeviceName", rwt_ReadOnly, mua_Open, "1.3", "0"},
        {i.GetItem(10), "ContractorId", rwt_ReadWrite, mua_OpenClaimEnable, "1.6", "0"},
        {i.GetItem(21), "MessageType", rwt_ReadWrite, mua_Open, "1.6", "0"},
        {i.GetItem(31), "CapPowerReporting", rwt_ReadOnly, mua_Open, "1.3", "0"},
        {s.GetItem(0), "CheckHealthText", rwt_ReadOnly, mua_Open, "1.3", ""},
        {s.GetItem(1), "DeviceControlDescription", rwt_ReadOnly, mua_Always, "1.3", ""},
        {s.GetItem(6), "ChangeDue", rwt_ReadWrite, mua_Open, "1.6", ""},
        {s.GetItem(11), "ReservedWord", rwt_ReadOnly, mua_Open, "1.3", ""},
    };
    for (const auto &sp : spots) {
        // The pointer is dereferenced on the next lines, so a null one must end this case first.
        ASSERT_NE(sp.item, nullptr) << sp.name;
        EXPECT_EQ(sp.item->Name(), sp.name);
        EXPECT_EQ(sp.item->Mutability(), sp.mutability) << sp.name;
        EXPECT_EQ(sp.item->UseAfter(), sp.useAfter) << sp.name;
        EXPECT_EQ(sp.item->Version(), sp.version) << sp.name;
        EXPECT_EQ(sp.item->valueText(), sp.value) << sp.name;
        // Every property was added with kOposDCode, and each item reports that back as dCode 1.
        EXPECT_EQ(sp.item->dCode(), 1) << sp.name;
    }
    // Only one Boolean is true.
    int trues = 0;
    // Counts over all 78 Booleans; with CapCompareFirmwareVersion shown true above, it must be the
    // only true one.
    for (int k = 0; k < b.Count(); ++k)
        trues += b.GetItem(k)->Value() ? 1 : 0;
    EXPECT_EQ(trues, 1);
}

// Every flag entry must name byte 0, 1, 2 or 4 and be marked for the end user; an empty flag list
// would pass this test unchanged.
TEST(ModelErrorFlagTable, OnlyBytesZeroOneTwoAndFour)
{
    for (const auto &f : vr71qn::statusBitErrorFlags()) {
        EXPECT_TRUE(f.byteIndex == 0 || f.byteIndex == 1 || f.byteIndex == 2 || f.byteIndex == 4) << f.byteIndex;
        EXPECT_TRUE(f.endUser) << "every listed bit is an error for the end user";
    }
}
